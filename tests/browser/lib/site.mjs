// A real diary site for browser tests: made with diaryadmin in a temporary folder,
// served by lighttpd on a free loopback port, visited with Debian's chromium.
//
//   import { startSite } from './lib/site.mjs';
//
//   const site = await startSite({
//     users:  [{ logon: 'alice', name: 'Smith, Alice', password: 'alice-pass-1' }, ...],
//     groups: [{ name: 'Sales', members: ['alice'] }],          // optional
//     entries: [{ as: 'alice', params: { action: 'Add_Appointment', entrytype: '1', ... } }],
//   });                                                        // optional: posted to orvo in order
//   site.url                   'http://127.0.0.1:PORT'
//   site.userId('alice')       1 (users get ids in the order given)
//   site.groupId('Sales')      -268435455 (groups likewise, from -268435455 on)
//   site.root, .admin, .diary, .ini   the site's folders and orvo.ini (paths end with "/")
//   await site.request('alice', { view: 'Main' }, { method: 'GET' })
//                              one request to /diary/orvo.cgi with alice's credentials;
//                              gives { status, location, headers } (redirects not followed);
//                              an action gets a form token issued to alice unless
//                              params names one ({ headers } adds request headers)
//   await site.formToken('alice')   a token issued to alice, as her forms carry
//   await site.fetch('/diary/style.css', { as: 'alice' })   any URL of the site (a Response)
//   const { page, context } = await site.login('alice')      a fresh chromium (own profile
//                              folder) that answers the server's login with alice's
//                              logon and password; { password: 'x' } logs in with another
//                              password, site.login(null) sends no credentials at all.
//                              For Back and Forward as in browsers people use:
//                              { backForwardCache: true } keeps left pages in memory
//                              (Playwright turns that off), { loginHeader: true } sends the
//                              login with every request (Playwright answers the server's
//                              login itself, and then history navigation skips the cache)
//   site.adminCommand('user', 'hide', '--logon', 'alice')   runs diaryadmin on this site
//   await site.restartServer() stops lighttpd and starts it anew; site.url may change
//   await site.stop()          closes every browser, stops lighttpd, deletes the folder
//
// MainPage (below) is the page object of a user's main page.
//
// Binaries come from the build folder in ORVO_BUILD (default: the repository's build/).
// As root, the site is handed to www-data and lighttpd runs as that user, as in
// production; as another user everything runs as that user.
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repo = path.resolve(here, '..', '..', '..');
export const buildDir = path.resolve(process.env.ORVO_BUILD || path.join(repo, 'build'));
export const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';

const chromiumArgs = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-dev-shm-usage',
  '--disable-background-networking',
  '--disable-component-update',
  '--no-first-run',
  '--disable-quic',
  '--disable-sync',
];

function lighttpdProgram() {
  for (const candidate of ['/usr/sbin/lighttpd', '/usr/bin/lighttpd']) {
    if (fs.existsSync(candidate)) return candidate;
  }
  return 'lighttpd';
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.unref();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

function portAnswers(port) {
  return new Promise((resolve) => {
    const socket = net.connect({ port, host: '127.0.0.1' });
    socket.once('connect', () => {
      socket.destroy();
      resolve(true);
    });
    socket.once('error', () => resolve(false));
  });
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function basicAuth(logon, password) {
  return 'Basic ' + Buffer.from(`${logon}:${password}`).toString('base64');
}

class Site {
  constructor(root) {
    this.root = root;
    this.admin = root + 'admin/';
    this.diary = root + 'diary/';
    this.ini = root + 'orvo.ini';
    this.passwords = new Map();
    this.userIds = new Map();
    this.groupIds = new Map();
    this.sessions = [];
    this.server = null;
    this.url = '';
    this.log = root + 'lighttpd.log';
  }

  // diaryadmin on this site; throws with its message when it refuses.
  runAdmin(args, input) {
    return execFileSync(path.join(buildDir, 'diaryadmin'), [...args, '--ini', this.ini], {
      input: input ?? '',
      encoding: 'utf8',
      stdio: ['pipe', 'pipe', 'pipe'],
    });
  }

  adminCommand(...args) {
    return this.runAdmin(args);
  }

  userId(logon) {
    const id = this.userIds.get(logon);
    if (id === undefined) throw new Error(`no user ${logon} on this site`);
    return id;
  }

  groupId(name) {
    const id = this.groupIds.get(name);
    if (id === undefined) throw new Error(`no group ${name} on this site`);
    return id;
  }

  password(logon) {
    const password = this.passwords.get(logon);
    if (password === undefined) throw new Error(`no password known for ${logon}`);
    return password;
  }

  async fetch(urlPath, { as = null, password, method = 'GET', body, headers = {} } = {}) {
    const allHeaders = { ...headers };
    if (as) allHeaders.Authorization = basicAuth(as, password ?? this.password(as));
    return fetch(this.url + urlPath, { method, body, headers: allHeaders, redirect: 'manual' });
  }

  // A form token issued to the user, read from the preferences page that orvo writes for
  // them, as a form of the diary carries one.
  async formToken(as) {
    const answer = await this.request(as, { view: 'Edit_Preferences' }, { method: 'GET' });
    const page = await (await this.fetch(answer.location, { as })).text();
    const found = /name="formtoken" value="([0-9a-f]{32})"/.exec(page);
    if (!found) throw new Error(`no form token on ${answer.location}`);
    return found[1];
  }

  // An action (params.action) without a formtoken gets one, as the user's form would.
  async request(as, params, { method = 'POST', password, headers = {} } = {}) {
    if (params.action && !('formtoken' in params) && as) params = { ...params, formtoken: await this.formToken(as) };
    const query = new URLSearchParams(params).toString();
    const response =
      method === 'GET'
        ? await this.fetch(`/diary/orvo.cgi?${query}`, { as, password, headers })
        : await this.fetch('/diary/orvo.cgi', {
            as,
            password,
            method: 'POST',
            body: query,
            headers: { 'Content-Type': 'application/x-www-form-urlencoded', ...headers },
          });
    await response.arrayBuffer();
    const location = response.headers.get('location') || '';
    return { status: response.status, location: location.replace(this.url, ''), headers: response.headers };
  }

  async login(logon, { password, backForwardCache = false, loginHeader = false } = {}) {
    const profile = fs.mkdtempSync(path.join(this.root, 'profile-'));
    const options = { executablePath: chromiumPath, headless: true, args: chromiumArgs };
    if (backForwardCache) options.ignoreDefaultArgs = ['--disable-back-forward-cache'];
    if (logon !== null && loginHeader) {
      options.extraHTTPHeaders = { Authorization: basicAuth(logon, password ?? this.password(logon)) };
    } else if (logon !== null) {
      options.httpCredentials = { username: logon, password: password ?? this.password(logon) };
    }
    const context = await chromium.launchPersistentContext(profile, options);
    this.sessions.push(context);
    const page = context.pages()[0] ?? (await context.newPage());
    return { context, page };
  }

  async startServer() {
    const asRoot = process.getuid && process.getuid() === 0;
    for (let attempt = 0; attempt < 3; attempt++) {
      const port = await freePort();
      const conf = execFileSync(
        'bash',
        [
          path.join(repo, 'scripts', 'lighttpd-conf.sh'),
          '--port', String(port),
          '--ini', this.ini,
          '--diary', this.diary,
          '--root', this.root + 'root/',
          '--admin', this.admin,
          '--passwd', this.root + 'htpasswd',
          '--cgi', this.root + 'bin/orvo',
          ...(asRoot ? ['--user', 'www-data', '--group', 'www-data'] : []),
        ],
        { encoding: 'utf8' },
      );
      const confPath = this.root + 'lighttpd.conf';
      fs.writeFileSync(confPath, conf);
      const logFd = fs.openSync(this.log, 'a');
      const server = spawn(lighttpdProgram(), ['-D', '-f', confPath], { stdio: ['ignore', logFd, logFd] });
      fs.closeSync(logFd);
      let exited = false;
      server.once('exit', () => {
        exited = true;
      });
      for (let i = 0; i < 100 && !exited; i++) {
        if (await portAnswers(port)) {
          this.server = server;
          this.url = `http://127.0.0.1:${port}`;
          return;
        }
        await sleep(100);
      }
      if (!exited) server.kill('SIGTERM');
    }
    throw new Error(`lighttpd did not start; its log:\n${fs.readFileSync(this.log, 'utf8')}`);
  }

  async stopServer() {
    if (this.server && this.server.exitCode === null) {
      const ended = new Promise((resolve) => this.server.once('exit', resolve));
      this.server.kill('SIGTERM');
      await Promise.race([ended, sleep(5000)]);
    }
    this.server = null;
  }

  async restartServer() {
    await this.stopServer();
    await this.startServer();
  }

  async stop() {
    for (const context of this.sessions.splice(0)) {
      await context.close().catch(() => {});
    }
    await this.stopServer();
    // A monitor started on demand ends by itself when idle; ask it to go now.
    const socket = this.admin + 'diarymon.sock';
    if (fs.existsSync(socket)) {
      await new Promise((resolve) => {
        const client = net.connect(socket, () => client.end('ShutDown\n'));
        client.on('error', resolve);
        client.on('close', resolve);
        setTimeout(resolve, 1000);
      });
    }
    fs.rmSync(this.root, { recursive: true, force: true });
  }
}

// Makes the site, starts the server and posts the entries; see the top of this file.
export async function startSite({ users = [], groups = [], entries = [] } = {}) {
  for (const binary of ['orvo', 'diarymon', 'diaryadmin']) {
    if (!fs.existsSync(path.join(buildDir, binary))) {
      throw new Error(`${path.join(buildDir, binary)} is missing: build first (or set ORVO_BUILD)`);
    }
  }
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'diary-browser-')) + '/';
  // The web server's user must reach into the folder.
  fs.chmodSync(root, 0o755);
  const site = new Site(root);
  try {
    const asRoot = process.getuid && process.getuid() === 0;
    fs.mkdirSync(root + 'bin', { mode: 0o755 });
    for (const binary of ['orvo', 'diarymon']) {
      fs.copyFileSync(path.join(buildDir, binary), root + 'bin/' + binary);
      fs.chmodSync(root + 'bin/' + binary, 0o755);
    }
    execFileSync(
      path.join(buildDir, 'diaryadmin'),
      [
        'init', '--site', root, '--site-files', path.join(repo, 'site'),
        '--monitor-program', root + 'bin/diarymon',
        ...(asRoot ? ['--owner', 'www-data'] : []),
      ],
      { stdio: ['ignore', 'pipe', 'pipe'] },
    );
    for (const user of users) {
      const out = site.runAdmin(
        ['user', 'add', '--logon', user.logon, '--name', user.name, '--password-stdin'],
        user.password + '\n',
      );
      site.userIds.set(user.logon, Number(/Added user (\d+)/.exec(out)[1]));
      site.passwords.set(user.logon, user.password);
    }
    for (const group of groups) {
      const out = site.runAdmin(['group', 'add', '--name', group.name]);
      const id = Number(/Added group (-\d+)/.exec(out)[1]);
      site.groupIds.set(group.name, id);
      for (const member of group.members ?? []) {
        site.runAdmin(['member', 'add', '--user', member, '--group', String(id)]);
      }
    }
    await site.startServer();
    for (const entry of entries) {
      const answer = await site.request(entry.as, entry.params, { method: entry.method ?? 'POST' });
      if (answer.status !== 302 || /error|exception/.test(answer.location)) {
        throw new Error(`entry ${JSON.stringify(entry.params)} failed: ${answer.status} ${answer.location}`);
      }
    }
    return site;
  } catch (error) {
    await site.stop();
    throw error;
  }
}

// A user's main page (/diary/<id>/p/<key>-diary2.htm).
export class MainPage {
  constructor(page, site) {
    this.page = page;
    this.site = site;
  }

  // Opens the site's start page, which leads to the main page.
  async open() {
    const response = await this.page.goto(this.site.url + '/');
    await this.page.waitForURL(/\/diary\/[^/]+\/p\/[0-9a-f]{24}-diary2\.htm$/, { timeout: 10000 }).catch(() => {});
    return response;
  }

  // The user id the main page belongs to, from its address.
  userIdFromUrl() {
    const match = /\/diary\/([^/]+)\/p\/[0-9a-f]{24}-diary2\.htm$/.exec(this.page.url());
    return match ? match[1] : null;
  }

  // The navigation links, by their ids in the template.
  link(name) {
    return this.page.locator(`#nav-${name}`);
  }

  async linkTargets() {
    const targets = {};
    for (const name of ['day', 'week', 'month', 'select', 'preferences']) {
      targets[name] = await this.link(name).getAttribute('href');
    }
    return targets;
  }
}
