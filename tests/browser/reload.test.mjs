// The automatic reload of the day and week pages: it comes after the seconds of the
// user's preference, brings the reader back to where they had scrolled, and waits while
// a form field has the focus or a form holds unsaved input.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { startSite } from './lib/site.mjs';

describe('automatic reload', () => {
  let site;

  // Saves a user's preferences: their own diary, reloads every `seconds`.
  async function reloadEvery(logon, seconds) {
    const id = String(site.userId(logon));
    const answer = await site.request(logon, {
      action: 'Edit_Preferences', userid: id, useridlistview: id, groupidlistview: '0', refreshrate: String(seconds),
    });
    assert.match(answer.location, new RegExp(`^/diary/${id}/p/[0-9a-f]{24}-diary2\\.htm$`));
  }

  before(async () => {
    site = await startSite({
      users: [
        { logon: 'alice', name: 'Smith, Alice', password: 'alice-pass-1' },
        { logon: 'rita', name: 'Quick, Rita', password: 'rita-pass-1' },
      ],
    });
    await reloadEvery('rita', 1);
  });

  after(async () => {
    await site?.stop();
  });

  const open = (page, logon, view, options) =>
    page.goto(`${site.url}/diary/orvo.cgi?view=${view}&userid=${site.userId(logon)}&year=1998&month=March&day=3`, options);
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

  test('the day and week pages reload by themselves after the chosen seconds', async () => {
    const { context } = await site.login('rita');
    for (const view of ['Day', 'Week']) {
      const page = await context.newPage();
      // The view's own address, asked for by the first visit and then by each reload.
      const asked = [];
      page.on('request', (request) => {
        if (request.isNavigationRequest() && request.url().includes('/diary/orvo.cgi?')) asked.push(request.url());
      });
      await open(page, 'rita', view, { waitUntil: 'commit' });
      for (let i = 0; i < 300 && asked.length < 2; i++) await sleep(100);
      assert.ok(asked.length >= 2, `${view} was not reloaded`);
      const query = new URL(asked[1]).searchParams;
      assert.deepEqual(
        ['view', 'year', 'month', 'day'].map((name) => query.get(name)),
        [view, '1998', 'March', '3'],
      );
      await page.close();
    }
  });

  test('the reload keeps the scroll position, and only for the same view', async () => {
    const { page } = await site.login('alice');
    // A small window: the week's days stand one below the other, taller than the window.
    await page.setViewportSize({ width: 390, height: 400 });
    await open(page, 'alice', 'Week');
    // Halfway down the page.
    const y = await page.evaluate(() => {
      window.scrollTo(0, Math.round((document.documentElement.scrollHeight - window.innerHeight) / 2));
      return window.scrollY;
    });
    assert.ok(y >= 100, `the week is too short to scroll (${y})`);

    await Promise.all([page.waitForEvent('load'), page.evaluate(() => window.diaryReload.tick())]);
    assert.equal(await page.evaluate(() => window.scrollY), y);

    // Another week opens at its top.
    await Promise.all([page.waitForEvent('load'), page.locator('.period a[rel="next"]').click()]);
    assert.equal(await page.locator('h1').innerText(), '9 - 15 March 1998');
    assert.equal(await page.evaluate(() => window.scrollY), 0);
  });

  test('the reload waits while a form field has the focus or a form holds unsaved input', async () => {
    const { page } = await site.login('alice');
    await open(page, 'alice', 'Day');
    // A form on the page (as an added search or quick-entry field would be).
    await page.evaluate(() => {
      const form = document.createElement('form');
      form.innerHTML = '<label>Quick note <input name="quick"></label><button type="reset">Clear</button>';
      document.querySelector('main').append(form);
      window.beforeReload = true;
    });
    const tick = () => page.evaluate(() => window.diaryReload.tick());

    await page.focus('input[name="quick"]');
    assert.equal(await tick(), false, 'reloads while a field has the focus');
    await page.keyboard.type('Call Per');
    await page.locator('button[type="reset"]').focus();
    assert.equal(await tick(), false, 'reloads with unsaved input');
    assert.equal(await page.evaluate(() => window.beforeReload), true);

    await page.locator('button[type="reset"]').click();
    assert.equal(await page.inputValue('input[name="quick"]'), '');
    await Promise.all([page.waitForEvent('load'), tick().then((reloads) => assert.equal(reloads, true))]);
    assert.equal(await page.evaluate(() => window.beforeReload), undefined);
    assert.equal(await page.locator('h1').innerText(), 'Tuesday 3 March 1998');
  });

  test('two tabs on different weeks, both reloading, each keep their week', async () => {
    const { context } = await site.login('rita');
    const tabs = [{ day: '3', heading: '2 - 8 March 1998' }, { day: '10', heading: '9 - 15 March 1998' }];
    for (const tab of tabs) {
      tab.page = await context.newPage();
      tab.reloads = 0;
      tab.loaded = [];
      tab.page.on('load', () => tab.loaded.push(tab.page.url()));
      tab.page.on('request', (request) => {
        if (request.isNavigationRequest() && request.url().includes('/diary/orvo.cgi?')) tab.reloads++;
      });
      await tab.page.goto(
        `${site.url}/diary/orvo.cgi?view=Week&userid=${site.userId('rita')}&year=1998&month=March&day=${tab.day}`);
    }
    // What each tab shows, read again and again while both reload every second; a read
    // that meets a page being replaced is left out.
    const seen = tabs.map(() => new Set());
    for (let i = 0; i < 400 && tabs.some((tab) => tab.reloads < 6); i++) {
      await sleep(50);
      await Promise.all(tabs.map(async (tab, t) => {
        const heading = await tab.page.evaluate(() => document.readyState === 'complete' && document.querySelector('h1')?.innerText)
          .catch(() => false);
        if (heading) seen[t].add(heading);
      }));
    }
    for (const [t, tab] of tabs.entries()) {
      assert.ok(tab.reloads >= 6, `tab ${t} reloaded ${tab.reloads} times`);
      assert.deepEqual([...seen[t]], [tab.heading], `tab ${t} showed another week`);
      // Each reload came to a page of its own.
      assert.ok(tab.loaded.length >= 5, `tab ${t} loaded ${tab.loaded.length} pages`);
      for (const url of tab.loaded) assert.match(url, /\/p\/[0-9a-f]{24}-week\.htm$/);
      assert.equal(new Set(tab.loaded).size, tab.loaded.length);
    }
  });
});
