// The road of an absence: from the week page a person adds three days away for two
// people, sees them in the week, month and day pages, tries to book one of them on one
// of those days, is told who is away, picks a free time on another day and deletes the span.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { MainPage, startSite } from './lib/site.mjs';

describe('the road of an absence', () => {
  let site;
  let page;
  let alice;
  let bob;
  let tuesday;
  let awayDays; // "day month year" of Tuesday, Wednesday and Thursday

  const day = (n) => page.locator('section.week-day').nth(n);

  async function dateOf(n) {
    const href = await day(n).locator('a', { hasText: '+ Appointment' }).getAttribute('href');
    const params = new URLSearchParams(href.slice(href.indexOf('?') + 1));
    return { year: params.get('year'), month: params.get('month'), day: params.get('day') };
  }

  async function save(button, pageName) {
    await Promise.all([page.waitForURL(new RegExp(`[/-]${pageName}\\.htm$`)), page.click(button)]);
  }

  async function openWeek() {
    await page.goto(`${site.url}/diary/${alice}/diary2.htm`);
    await Promise.all([page.waitForURL(/[/-]week\.htm$/), new MainPage(page, site).link('week').click()]);
  }

  // A view of Alice's and Bob's diaries through the program's address, as a link leads there.
  async function openView(view, date, pageName) {
    const query = new URLSearchParams({
      view, userid: String(alice), year: date.year, month: date.month, day: date.day,
      useridlist: `${alice},${bob}`, groupidlist: '0',
    });
    await Promise.all([
      page.waitForURL(new RegExp(`[/-]${pageName}\\.htm$`)),
      page.goto(`${site.url}/diary/orvo.cgi?${query}`),
    ]);
  }

  before(async () => {
    site = await startSite({
      users: [
        { logon: 'alice', name: 'Smith, Alice', password: 'alice-pass-1' },
        { logon: 'bob', name: 'Brown, Bob', password: 'bob-pass-22' },
      ],
    });
    alice = site.userId('alice');
    bob = site.userId('bob');
    ({ page } = await site.login('alice'));
    await new MainPage(page, site).open();
  });

  after(async () => {
    await site?.stop();
  });

  test('three days away for two people, added from the week page', async () => {
    await openWeek();
    tuesday = await dateOf(1);
    awayDays = [];
    for (const n of [1, 2, 3]) {
      const date = await dateOf(n);
      awayDays.push(`${date.day} ${date.month} ${date.year}`);
    }
    await Promise.all([page.waitForURL(/[/-]daily\.htm$/), day(1).locator('a', { hasText: '+ Away' }).click()]);
    assert.equal(
      await page.locator('h1').innerText(),
      `New absence or all-day event on ${tuesday.day} ${tuesday.month} ${tuesday.year}`,
    );
    assert.ok(await page.isChecked('input[name="entrytype"][value="4"]'), 'away is the kind offered first');
    await page.fill('input[name="duration"]', '3');
    await page.check(`input[name="useridlist"][value="${bob}"]`);
    await page.fill('textarea[name="entry"]', 'Holiday <Alps>');
    await save('button[value="Add_Daily"]', 'week');
    assert.equal(await page.locator('[role="status"]').innerText(), 'The absence was added.');
    for (const n of [1, 2, 3]) assert.match(await day(n).innerText(), /Away: Bob Brown \/ Alice Smith — Holiday <Alps>/);
    for (const n of [0, 4, 5, 6]) assert.doesNotMatch(await day(n).innerText(), /Away:/);
  });

  test('the month and the day show it', async () => {
    await openView('Month', tuesday, 'month');
    assert.equal(await page.locator('li.span.away').count(), 3);
    assert.match(await page.locator('li.span.away').first().innerText(), /Away: Bob Brown \/ Alice Smith/);
    await openView('Day', tuesday, 'day');
    assert.match(await page.locator('li.span.away').innerText(), /Away: Bob Brown \/ Alice Smith — Holiday <Alps>, /);
    // At phone width the band stays readable: it is not wider than the screen.
    await page.setViewportSize({ width: 360, height: 740 });
    const box = await page.locator('li.span.away').boundingBox();
    assert.ok(box.x >= 0 && box.x + box.width <= 360, JSON.stringify(box));
    await page.setViewportSize({ width: 1280, height: 800 });
  });

  test('booking Bob on one of those days names the absence; a free time on another day is taken', async () => {
    await openWeek();
    const wednesday = await dateOf(2);
    await Promise.all([page.waitForURL(/[/-]appointment\.htm$/), day(2).locator('a', { hasText: '+ Appointment' }).click()]);
    await page.uncheck(`input[name="useridlist"][value="${alice}"]`);
    await page.check(`input[name="useridlist"][value="${bob}"]`);
    await page.fill('input[name="timehours"]', '10');
    await page.selectOption('select[name="durationhours"]', '1');
    await page.fill('textarea[name="entry"]', 'Planning');
    await save('button[value="Add_Appointment"]', 'conflict');
    const clashes = await page.locator('main').innerText();
    assert.match(clashes, /Bob Brown is away until \w+ \d+ \w+ \d+ \(Holiday <Alps>\)/);
    assert.doesNotMatch(clashes, new RegExp(`Free.*${wednesday.day} ${wednesday.month}`));

    const free = page.locator('a[href*="view=Add_Appointment"]').first();
    const href = await free.getAttribute('href');
    const chosen = new URLSearchParams(href.slice(href.indexOf('?') + 1).replaceAll('&amp;', '&'));
    await Promise.all([page.waitForURL(/[/-]appointment\.htm$/), free.click()]);
    assert.equal(await page.inputValue('textarea[name="entry"]'), 'Planning');
    await save('button[value="Add_Appointment"]', 'week');
    // The first free time lies after the absence, never on one of its days.
    assert.ok(!awayDays.includes(`${chosen.get('day')} ${chosen.get('month')} ${chosen.get('year')}`), href);
    const bobsWeek = await site.request('alice', {
      view: 'Week', userid: String(alice), year: chosen.get('year'), month: chosen.get('month'),
      day: chosen.get('day'), useridlist: String(bob), groupidlist: '0',
    }, { method: 'GET' });
    assert.match(bobsWeek.location, new RegExp(`^/diary/${alice}/p/[0-9a-f]+-week\\.htm$`));
    const text = await (await site.fetch(bobsWeek.location, { as: 'alice' })).text();
    assert.match(text, /Planning/);
  });

  test('deleted from its form the absence is gone', async () => {
    await openView('Week', tuesday, 'week');
    await Promise.all([page.waitForURL(/[/-]daily\.htm$/), day(1).locator('a[href*="view=Edit_Daily"]').click()]);
    assert.equal(await page.inputValue('textarea[name="entry"]'), 'Holiday <Alps>');
    assert.equal(await page.inputValue('input[name="duration"]'), '3');
    await save('button[value="Delete_Daily"]', 'week');
    assert.equal(await page.locator('[role="status"]').innerText(), 'The absence was deleted.');
    assert.doesNotMatch(await page.locator('main').innerText(), /Away:/);
  });
});
