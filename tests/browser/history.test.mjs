// Back and Forward show the view as it was shown, although every view of a kind is
// written to the same page file: the browser keeps the shown page (the pages are sent
// no-cache, not no-store), while a new visit always gets a fresh page.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { after, before, describe, test } from 'node:test';
import { startSite } from './lib/site.mjs';

describe('history navigation', () => {
  let site;
  let alice;

  before(async () => {
    site = await startSite({ users: [{ logon: 'alice', name: 'Smith, Alice', password: 'alice-pass-1' }] });
    alice = site.userId('alice');
  });

  after(async () => {
    await site?.stop();
  });

  const heading = (page) => page.locator('h1').innerText();

  // After Back or Forward: waits (bounded) until the page shows the heading, then reads it.
  // The page being left renames its own history entry first, which Playwright may take for
  // the end of the step.
  async function headingAfterStep(page, expected) {
    await page
      .waitForFunction((text) => document.readyState === 'complete' && document.querySelector('h1')?.innerText === text,
        expected, { timeout: 15000 })
      .catch(() => {});
    return heading(page);
  }

  // Each view, opened on Tuesday 3 March 1998, and its step to the next period.
  const views = [
    { view: 'Day', next: '.period a[rel="next"]', first: 'Tuesday 3 March 1998', second: 'Wednesday 4 March 1998' },
    { view: 'Week', next: '.period a[rel="next"]', first: '2 - 8 March 1998', second: '9 - 15 March 1998' },
    { view: 'Month', next: '.period a[rel="next"]', first: 'March 1998', second: 'April 1998' },
  ];

  for (const { view, next, first, second } of views) {
    test(`${view}: Back shows the ${view.toLowerCase()} that was shown, Forward the next`, async () => {
      const { page } = await site.login('alice', { backForwardCache: true, loginHeader: true });
      const file = new RegExp(`/diary/${alice}/p/[0-9a-f]{24}-${view.toLowerCase()}\\.htm$`);
      await page.goto(`${site.url}/diary/orvo.cgi?view=${view}&userid=${alice}&year=1998&month=March&day=3`);
      assert.equal(await heading(page), first);
      // Marks the document: only a kept page still carries the mark after Back.
      await page.evaluate(() => (window.shownFirst = true));

      // The next view has the same address: a wait for it would end at once.
      await Promise.all([page.waitForEvent('load'), page.locator(next).click()]);
      assert.equal(await heading(page), second);
      assert.match(page.url(), file);

      await page.goBack({ waitUntil: 'commit' });
      assert.equal(await headingAfterStep(page, first), first);
      assert.equal(await page.evaluate(() => window.shownFirst === true), true, 'Back did not show the kept page');
      assert.match(page.url(), file);

      await page.goForward({ waitUntil: 'commit' });
      assert.equal(await headingAfterStep(page, second), second);
    });
  }

  test('Back takes a page from the browser\'s cache, not the page file rewritten since', async () => {
    // Without pages kept in memory (as in browsers short of memory), Back shows what the
    // browser's cache holds.
    const { page } = await site.login('alice', { loginHeader: true });
    await page.goto(`${site.url}/diary/orvo.cgi?view=Main&userid=${alice}`);
    assert.equal(await heading(page), 'Your diary');
    const mainPage = page.url();
    await Promise.all([page.waitForURL(/-week\.htm$/), page.locator('#nav-week').click()]);

    const file = `${site.diary}${alice}/p/${mainPage.split('/p/')[1]}`;
    fs.writeFileSync(file, fs.readFileSync(file, 'utf8').replace('<h1>Your diary</h1>', '<h1>Rewritten</h1>'));
    await page.goBack({ waitUntil: 'commit' });
    assert.equal(await headingAfterStep(page, 'Your diary'), 'Your diary');
    assert.match(page.url(), /-diary2\.htm$/);
    // A new visit asks the server again.
    await page.goto(mainPage);
    assert.equal(await heading(page), 'Rewritten');
  });

  test('a new visit of a page file gets the file as it is now', async () => {
    const { page } = await site.login('alice', { loginHeader: true });
    const week = `${site.url}/diary/orvo.cgi?view=Week&userid=${alice}&year=1998&month=March&day=3`;
    await page.goto(week);
    assert.doesNotMatch(await page.locator('.week-grid').innerText(), /Added meanwhile/);

    const answer = await site.request('alice', {
      action: 'Add_Note', entrytype: '3', userid: String(alice),
      year: '1998', month: 'March', day: '4', yearold: '1998', monthold: 'March', dayold: '4',
      startold: 'None', entryidold: 'None', useridlist: String(alice), groupidlist: '0',
      useridlistold: '0', groupidlistold: '0', entry: 'Added meanwhile',
      viewold: 'Week', useridlistview: String(alice), groupidlistview: '0',
    });
    assert.match(answer.location, new RegExp(`^/diary/${alice}/p/[0-9a-f]{24}-week\\.htm$`));
    // The answer's own page, with what was added.
    await page.goto(`${site.url}${answer.location}`);
    assert.match(await page.locator('.week-grid').innerText(), /Added meanwhile/);
  });
});
