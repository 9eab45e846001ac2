// What the web server gives out, and to whom: only pages, style sheets and images,
// whatever follows in the path; a user's folder to that user alone; no login for
// hidden and removed users; no change asked for by another site; no huge bodies.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { after, before, describe, test } from 'node:test';
import { startSite } from './lib/site.mjs';

const date = { year: '1998', month: 'March', day: '3', yearold: '1998', monthold: 'March', dayold: '3' };

function appointment(users, text) {
  return {
    action: 'Add_Appointment', entrytype: '1', ...date,
    timehours: '10', timeminutes: '0', durationdays: '0', durationhours: '1', durationminutes: '0',
    startold: 'None', durationold: 'None', entryidold: 'None',
    useridlist: users, groupidlist: '0', useridlistold: '0', groupidlistold: '0',
    entry: text, viewold: 'Day', useridlistview: users, groupidlistview: '0',
  };
}

function dayNote(users, text) {
  return {
    action: 'Add_Note', entrytype: '3', ...date,
    entryidold: 'None', useridlist: users, groupidlist: '0', useridlistold: '0', groupidlistold: '0',
    entry: text, viewold: 'Day', useridlistview: users, groupidlistview: '0',
  };
}

const refused = (status) => status === 403 || status === 404;

describe('the edge of the web server', () => {
  let site;
  let alice;
  let dayPage;  // alice's page of 3 March 1998, as her last request wrote it

  before(async () => {
    site = await startSite({
      users: [
        { logon: 'alice', name: 'Smith, Alice', password: 'alice-pass-1' },
        { logon: 'bob', name: 'Brown, Bob', password: 'bob-pass-22' },
      ],
      groups: [{ name: 'Sales', members: ['alice'] }],
      entries: [
        { as: 'alice', params: appointment('1', 'Private review') },
        { as: 'alice', params: dayNote('1', 'Private note') },
      ],
    });
    alice = site.userId('alice');
    // session.ini comes from a request; errorcode.txt as a failure leaves it (a malformed
    // request no longer writes one).
    await site.request('alice', { view: 'Main', methodtouse: 'Post' }, { method: 'GET' });
    fs.writeFileSync(site.diary + 'errorcode.txt', 'In ORVO.EXE\r\nError: a failure\r\n');
    dayPage = (await site.request('alice', { view: 'Day', year: '1998', month: 'March', day: '3' }, { method: 'GET' }))
      .location;
    assert.match(dayPage, new RegExp(`^/diary/${alice}/p/[0-9a-f]{24}-day\\.htm$`));
  });

  after(async () => {
    await site?.stop();
  });

  test('store, settings and admin files are refused whatever follows in the path', async () => {
    const files = [
      ...fs.readdirSync(site.diary + alice).map((name) => `${alice}/${name}`),
      ...fs.readdirSync(`${site.diary}${alice}/p`).map((name) => `${alice}/p/${name}`),
      ...fs.readdirSync(site.diary).filter((name) => /\.(data|txt)$/.test(name)),
    ].filter((name) => !/\.(htm|html|css)$/.test(name));
    // Every kind of store file is there to be tried.
    for (const kind of [/session\.ini$/, /year1998\.bin$/, /day1998\.bin$/, /\.appt$/, /\.note$/, /^entry_\d+\.data$/, /^errorcode\.txt$/]) {
      assert.ok(files.some((name) => kind.test(name)), `no file like ${kind} in ${files}`);
    }
    const urls = [
      ...files.map((name) => `/diary/${name}`),
      '/diary/orvo.cgi',
      dayPage,
      '/diary/style.css',
      '/index.html',
      '/diary/../admin/orvo.ini',
      '/diary/../admin/users.data',
      '/diary/../htpasswd',
    ];
    const suffixes = ['/x.htm', '/x.html', '/x.css', '/a/b.png', '/', '%2Fx.htm', '/.htm'];
    for (const url of urls) {
      for (const suffix of suffixes) {
        const response = await site.fetch(url + suffix, { as: 'alice' });
        const body = await response.text();
        assert.ok(refused(response.status), `${url + suffix} answered ${response.status}`);
        assert.ok(!body.includes('Private'), `${url + suffix} showed a private text`);
      }
    }
    for (const url of files.map((name) => `/diary/${name}`)) {
      assert.ok(refused((await site.fetch(url, { as: 'alice' })).status), url);
    }
    // The pages themselves are still served.
    for (const url of [dayPage, '/diary/style.css', '/diary/error002.htm', '/index.html']) {
      assert.equal((await site.fetch(url, { as: 'alice' })).status, 200, url);
    }
  });

  test("a user's folder is served to that user alone", async () => {
    const page = dayPage;
    const own = await site.fetch(page, { as: 'alice' });
    assert.equal(own.status, 200);
    assert.match(await own.text(), /Private review/);
    // Bob is asked for the folder owner's login instead.
    const other = await site.fetch(page, { as: 'bob' });
    assert.equal(other.status, 401);
    assert.doesNotMatch(await other.text(), /Private/);

    // A group's folder and a folder no user owns are nobody's.
    const probes = [`${site.groupId('Sales')}/probe.htm`, '99/probe.htm'];
    for (const probe of probes) {
      fs.mkdirSync(site.diary + probe.split('/')[0], { recursive: true });
      fs.writeFileSync(site.diary + probe, '<p>probe</p>');
      for (const as of ['alice', 'bob']) {
        assert.equal((await site.fetch(`/diary/${probe}`, { as })).status, 403, `${probe} as ${as}`);
      }
    }

    // A new user's folder opens to them at once: the server reads the users at each request.
    site.runAdmin(['user', 'add', '--logon', 'carol', '--name', 'Jones, Carol', '--password-stdin'], 'carol-pass-3\n');
    site.passwords.set('carol', 'carol-pass-3');
    const answer = await site.request('carol', { view: 'Main' }, { method: 'GET' });
    assert.match(answer.location, /^\/diary\/3\/p\/[0-9a-f]{24}-diary2\.htm$/);
    assert.equal((await site.fetch(answer.location, { as: 'carol' })).status, 200);
    assert.equal((await site.fetch(answer.location, { as: 'alice' })).status, 401);
    assert.equal((await site.fetch(page, { as: 'carol' })).status, 401);
  });

  test('a form sent from another site changes nothing', async () => {
    const { page } = await site.login('alice');
    const folder = site.diary + alice;
    // Posts an appointment form from a page of origin to the diary at site.url.
    async function postFrom(origin, text) {
      const formtoken = await site.formToken('alice');
      await page.goto(`${origin}/diary/error002.htm`);
      await Promise.all([
        page.waitForNavigation(),
        page.evaluate(({ action, fields }) => {
          const form = document.createElement('form');
          form.method = 'POST';
          form.action = action;
          for (const [name, value] of Object.entries(fields)) {
            const input = document.createElement('input');
            input.name = name;
            input.value = value;
            form.appendChild(input);
          }
          document.body.appendChild(form);
          form.submit();
        }, {
          action: `${site.url}/diary/orvo.cgi`,
          fields: { ...appointment(String(alice), text), year: '1999', formtoken },
        }),
      ]);
      return page.url();
    }
    // localhost and 127.0.0.1 are different sites to the browser.
    const foreign = site.url.replace('127.0.0.1', 'localhost');
    assert.equal(await postFrom(foreign, 'Forged'), `${site.url}/diary/error009.htm`);
    assert.match(await page.locator('h1').innerText(), /another site/);
    assert.ok(!fs.readdirSync(folder).some((name) => name.startsWith('1999') || name.includes('1999.bin')));

    assert.match(await postFrom(site.url, 'Own'), new RegExp(`^${site.url}/diary/${alice}/p/[0-9a-f]{24}-day\\.htm$`));
    assert.ok(fs.readdirSync(folder).includes('year1999.bin'));

    // The same for a plain request that names a foreign origin.
    const answer = await site.fetch('/diary/orvo.cgi', {
      as: 'alice', method: 'POST', body: new URLSearchParams(dayNote(String(alice), 'Forged')).toString(),
      headers: { 'Content-Type': 'application/x-www-form-urlencoded', Origin: 'http://evil.example' },
    });
    assert.equal(answer.headers.get('location'), '/diary/error009.htm');
  });

  test('an action from a sibling host or without a form token changes nothing', async () => {
    const folder = site.diary + alice;
    const before = fs.readdirSync(folder).filter((name) => name.startsWith('2001')).length;
    const note = { ...dayNote(String(alice), 'Sibling'), year: '2001', yearold: '2001' };
    // An <img> or link on another host of the intranet: the browser says same-site.
    for (const method of ['GET', 'POST']) {
      const answer = await site.request('alice', note, { method, headers: { 'Sec-Fetch-Site': 'same-site' } });
      assert.equal(answer.location, '/diary/error009.htm');
    }
    // A client that sends no such header still needs the token of the user's own form.
    for (const [formtoken, page] of [['', 'error011'], ['0123456789abcdef0123456789abcdef', 'error012']]) {
      const answer = await site.request('alice', { ...note, formtoken });
      assert.equal(answer.location, `/diary/${page}.htm`);
      assert.equal((await site.fetch(answer.location, { as: 'alice' })).status, 200);
    }
    assert.equal(fs.readdirSync(folder).filter((name) => name.startsWith('2001')).length, before);
    // The same note with a token of alice's own form and a same-origin request is saved.
    const saved = await site.request('alice', note, { headers: { 'Sec-Fetch-Site': 'same-origin' } });
    assert.match(saved.location, new RegExp(`^/diary/${alice}/p/[0-9a-f]+-day\\.htm$`));
    assert.ok(fs.readdirSync(folder).some((name) => name.startsWith('2001')));
  });

  test('a body over 1 MB is refused by the server', async () => {
    const body = new URLSearchParams({ ...dayNote(String(alice), 'Big'), padding: 'x'.repeat(1024 * 1024) }).toString();
    const response = await site.fetch('/diary/orvo.cgi', {
      as: 'alice', method: 'POST', body, headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
    });
    assert.equal(response.status, 413);
  });

  test('hidden and removed users cannot log in at the web server; shown ones can again', async () => {
    const main = async () => (await site.request('bob', { view: 'Main' }, { method: 'GET' })).status;
    const bobsPage = (await site.request('bob', { view: 'Main' }, { method: 'GET' })).location;
    const ownPage = async () => (await site.fetch(bobsPage, { as: 'bob' })).status;
    assert.equal(await main(), 302);
    assert.equal(await ownPage(), 200);
    site.adminCommand('user', 'hide', '--logon', 'bob');
    assert.equal(await main(), 401);
    assert.equal(await ownPage(), 401);
    // A new password for a hidden user does not let them in either.
    site.runAdmin(['user', 'passwd', '--logon', 'bob', '--password-stdin'], 'bob-pass-33\n');
    site.passwords.set('bob', 'bob-pass-33');
    assert.equal(await main(), 401);
    site.adminCommand('user', 'show', '--logon', 'bob');
    assert.equal(await main(), 302);
    assert.equal(await ownPage(), 200);
    site.adminCommand('user', 'remove', '--logon', 'bob');
    assert.equal(await main(), 401);
    assert.equal(await ownPage(), 401);
  });
});
