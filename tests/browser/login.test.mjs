// Logging in: the server asks everybody for a login, a user reaches their own main
// page and its links, and nobody reaches another user's pages.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { MainPage, startSite } from './lib/site.mjs';

describe('login', () => {
  let site;

  before(async () => {
    site = await startSite({
      users: [
        { logon: 'alice', name: 'Smith, Alice', password: 'alice-pass-1' },
        { logon: 'bob', name: 'Brown, Bob', password: 'bob-pass-22' },
      ],
      groups: [{ name: 'Sales', members: ['alice', 'bob'] }],
    });
  });

  after(async () => {
    await site?.stop();
  });

  test('without credentials the server answers 401 everywhere', async () => {
    for (const urlPath of ['/', '/index.html', '/diary/orvo.cgi?view=Main', '/diary/style.css', '/exception.html']) {
      const response = await site.fetch(urlPath);
      assert.equal(response.status, 401, urlPath);
      assert.match(response.headers.get('www-authenticate') ?? '', /^Basic /, urlPath);
    }
    // A browser that has no login to give either shows the 401 page or gives up the
    // navigation as unauthenticated; it never reaches a page of the diary.
    const { page } = await site.login(null);
    let status = null;
    try {
      status = (await page.goto(site.url + '/diary/orvo.cgi?view=Main')).status();
    } catch (error) {
      assert.match(error.message, /ERR_INVALID_AUTH_CREDENTIALS/);
    }
    if (status !== null) assert.equal(status, 401);
    assert.ok(!page.url().includes('diary2.htm'), page.url());
  });

  test('a user logs in and sees their own main page with their links', async () => {
    const { page } = await site.login('alice');
    const main = new MainPage(page, site);
    await main.open();
    assert.equal(main.userIdFromUrl(), String(site.userId('alice')), page.url());
    assert.equal(await page.locator('h1').innerText(), 'Your diary');

    const id = site.userId('alice');
    const links = await main.linkTargets();
    const current = 'year=Current&month=Current&day=Current';
    assert.equal(links.day, `/diary/orvo.cgi?view=Day&userid=${id}&${current}`);
    assert.equal(links.week, `/diary/orvo.cgi?view=Week&userid=${id}&${current}`);
    assert.equal(links.month, `/diary/orvo.cgi?view=Month&userid=${id}&year=Current&month=Current`);
    assert.equal(
      links.select,
      `/diary/orvo.cgi?view=Edit_View&userid=${id}&${current}&useridlist=${id}&groupidlist=0&viewold=Week`,
    );
    assert.equal(links.preferences, `/diary/orvo.cgi?view=Edit_Preferences&userid=${id}`);
    assert.equal(await page.locator('form').getAttribute('method'), 'Post');
    const html = await page.content();
    assert.ok(!html.includes('***'), 'a placeholder was left in the page');
    // "Go to a date" starts on today.
    const today = new Date();
    assert.equal(await page.inputValue('input[name="day"]'), String(today.getDate()));
    assert.equal(await page.inputValue('select[name="month"]'), today.toLocaleString('en', { month: 'long' }));
    assert.equal(await page.inputValue('input[name="year"]'), String(today.getFullYear()));

    // The pages are the user's own, asked for anew on each visit and kept for Back.
    const again = await site.fetch(new URL(page.url()).pathname, { as: 'alice' });
    assert.equal(again.status, 200);
    assert.equal(again.headers.get('cache-control'), 'private, no-cache');

    // Following a link reaches the day page in the user's folder.
    await main.link('day').click();
    await page.waitForURL(new RegExp(`/diary/${id}/p/[0-9a-f]{24}-day\\.htm$`));
  });

  test('a wrong password is refused', async () => {
    const { page } = await site.login('alice', { password: 'not-alices' });
    const response = await page.goto(site.url + '/diary/orvo.cgi?view=Main');
    assert.equal(response.status(), 401);
    assert.ok(!page.url().includes('diary2.htm'));
    // The refusal says what to do, in a page of its own (no style sheet behind the login).
    assert.equal(await page.locator('h1').innerText(), 'Please log in');
    assert.match(await page.locator('main').innerText(), /administrator/);
    const answer = await site.request('bob', { view: 'Main' }, { method: 'GET', password: 'alice-pass-1' });
    assert.equal(answer.status, 401);
  });

  test("a request naming another user's id ends on error002", async () => {
    const { page } = await site.login('bob');
    await page.goto(`${site.url}/diary/orvo.cgi?view=Main&userid=${site.userId('alice')}`);
    assert.match(page.url(), /\/diary\/error002\.htm$/);
    assert.equal(await page.locator('h1').innerText(), 'We could not tell who you are');

    const byLogon = await site.request('bob', { view: 'Main', logon: 'alice' }, { method: 'GET' });
    assert.equal(byLogon.location, '/diary/error002.htm');
    // Bob's own id is fine.
    const own = await site.request('bob', { view: 'Main', userid: String(site.userId('bob')) }, { method: 'GET' });
    assert.match(own.location, new RegExp(`^/diary/${site.userId('bob')}/p/[0-9a-f]{24}-diary2\\.htm$`));
  });

  test('a hidden user can no longer use the diary', async () => {
    site.adminCommand('user', 'hide', '--logon', 'bob');
    const answer = await site.request('bob', { view: 'Main' }, { method: 'GET' });
    assert.equal(answer.status, 401);
    assert.equal(answer.location, '');
    site.adminCommand('user', 'show', '--logon', 'bob');
  });

  test('store files, settings and folders are never served', async () => {
    await site.request('alice', { view: 'Main', methodtouse: 'Post' }, { method: 'GET' });
    const id = site.userId('alice');
    for (const urlPath of [
      `/diary/${id}/session.ini`,
      '/diary/errorcode.txt',
      `/diary/${id}/year2026.bin`,
      `/diary/${id}/day2026.bin`,
      `/diary/${id}/2026_100_1.appt`,
      `/diary/${id}/2026_day_3_2.note`,
      '/diary/entry_1.data',
      '/diary/entry_1.temp',
      `/diary/${id}/formtokens.txt`,
      `/diary/${id}/formtokens.lock`,
      '/diary/',
      `/diary/${id}/`,
      '/diary/.hidden.htm',
      '/admin/orvo.ini',
      '/htpasswd',
      '/diary/orvo.cgi/extra',
    ]) {
      const response = await site.fetch(urlPath, { as: 'alice' });
      assert.ok([403, 404].includes(response.status), `${urlPath} answered ${response.status}`);
    }
    for (const urlPath of ['/diary/style.css', '/diary/error002.htm', '/exception.html', '/']) {
      const response = await site.fetch(urlPath, { as: 'alice' });
      assert.equal(response.status, 200, urlPath);
    }
  });
});
