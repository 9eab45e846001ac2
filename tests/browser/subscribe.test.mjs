// The subscribe page: a person makes a secret address for a group, copies it, a
// calendar client reads it without a login, and revoking it ends it at once.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { startSite } from './lib/site.mjs';

describe('secret subscription addresses', () => {
  let site;
  let alice;

  before(async () => {
    site = await startSite({
      users: [
        { logon: 'alice', name: 'Smith, Alice', password: 'alice-pass-1' },
        { logon: 'bob', name: 'Brown, Bob', password: 'bob-pass-22' },
      ],
      groups: [{ name: 'Sales', members: ['alice', 'bob'] }],
    });
    alice = site.userId('alice');
  });

  after(async () => {
    await site?.stop();
  });

  test('the page shows, copies and revokes an address', async () => {
    const { page, context } = await site.login('alice');
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: site.url });
    await Promise.all([
      page.waitForURL(/[/-]subscribe\.htm/),
      page.goto(`${site.url}/diary/orvo.cgi?view=Subscribe&userid=${alice}`),
    ]);
    await page.waitForLoadState('load');
    // Plainly told what an address gives away.
    assert.match(await page.locator('#secret-warning').innerText(),
      /Anyone who has a secret address can read the diaries it shows, without a password/);
    assert.equal(await page.locator('#no-addresses').count(), 1);

    await page.check('input[name="selection"][value="group"]');
    await page.selectOption('select[name="group"]', String(site.groupId('Sales')));
    await Promise.all([page.waitForLoadState('load'), page.click('#make-address')]);
    const shown = page.locator('#new-feed-address');
    await shown.waitFor();
    // The page's script makes the address whole; read it once that has run.
    await page.waitForFunction(() => !document.getElementById('new-feed-address').hasAttribute('data-path'));
    const address = await shown.inputValue();
    assert.match(address, new RegExp(`^${site.url}/diary/feed/[A-Za-z0-9_-]{43}\\.ics$`));
    // A reload must not make a second address: the page took its own address again.
    assert.match(page.url(), /view=Subscribe/);

    await page.click('#copy-address');
    await page.locator('#copied', { hasText: 'Copied.' }).waitFor();
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), address);

    // Read without a login: the group's calendar.
    const path = address.slice(site.url.length);
    const feed = await site.fetch(path);
    assert.equal(feed.status, 200);
    assert.equal(feed.headers.get('content-type'), 'text/calendar; charset=utf-8');
    assert.match(await feed.text(), /X-WR-CALNAME:Diary: Sales\r\n/);

    // Listed masked after a reload; the full address is nowhere on the page.
    await Promise.all([page.waitForLoadState('load'), page.reload()]);
    const rows = page.locator('tr.feed-address');
    assert.equal(await rows.count(), 1);
    assert.match(await rows.first().innerText(), /\/diary\/feed\/[A-Za-z0-9_-]{4}….ics\s+Sales/);
    assert.ok(!(await page.content()).includes(path.slice(12, 55)));

    await Promise.all([page.waitForLoadState('load'), rows.first().locator('button.revoke').click()]);
    await page.locator('#no-addresses').waitFor();
    const revoked = await site.fetch(path);
    await revoked.arrayBuffer();
    assert.equal(revoked.status, 404);
  });

  test('another user neither sees nor revokes the address', async () => {
    const made = await site.request('alice', { action: 'Create_Feed', selection: 'own', userid: String(alice) });
    assert.equal(made.status, 200);
    const { page } = await site.login('bob');
    await page.goto(`${site.url}/diary/orvo.cgi?view=Subscribe&userid=${site.userId('bob')}`);
    await page.locator('#no-addresses').waitFor();
    const list = site.adminCommand('feed', 'list', '--logon', 'alice');
    const id = list.split(/\s+/)[0];
    const answer = await site.request('bob', { action: 'Revoke_Feed', address: id, userid: String(site.userId('bob')) });
    assert.equal(answer.location, '/diary/error004.htm');
    assert.match(site.adminCommand('feed', 'list', '--logon', 'alice'), new RegExp(`^${id} `));
  });
});
