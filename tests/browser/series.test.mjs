// The road of a repeating appointment: a weekly meeting for three people added from the
// week page shows on the following weeks with its repeat mark; one occurrence is moved on
// its own; "this and the following" deletes the rest.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { MainPage, startSite } from './lib/site.mjs';

const MonthNames = [
  'January', 'February', 'March', 'April', 'May', 'June',
  'July', 'August', 'September', 'October', 'November', 'December',
];

describe('a weekly meeting', () => {
  let site;
  let page;
  let alice;
  let monday;  // of the week the series starts in, as a UTC date

  const day = (n) => page.locator('section.week-day').nth(n);
  const weeksLater = (weeks) => new Date(monday.getTime() + weeks * 7 * 86400000);

  async function save(button, pageName) {
    await Promise.all([page.waitForURL(new RegExp(`[/-]${pageName}\\.htm$`)), page.click(button)]);
  }

  // Alice's week of the date, shown in the browser.
  async function showWeek(date) {
    const answer = await site.request('alice', {
      view: 'Week', userid: String(alice), year: String(date.getUTCFullYear()),
      month: MonthNames[date.getUTCMonth()], day: String(date.getUTCDate()),
      useridlist: String(alice), groupidlist: '0',
    }, { method: 'GET' });
    await page.goto(site.url + answer.location);
  }

  async function openOccurrence(weeks) {
    await showWeek(weeksLater(weeks));
    await Promise.all([
      page.waitForURL(/-appointment\.htm$/),
      day(0).locator('a[href*="view=Edit_Appointment"]').first().click(),
    ]);
  }

  before(async () => {
    site = await startSite({
      users: [
        { logon: 'alice', name: 'Smith, Alice', password: 'alice-pass-1' },
        { logon: 'bob', name: 'Brown, Bob', password: 'bob-pass-22' },
        { logon: 'carol', name: 'Jones, Carol', password: 'carol-pass-3' },
      ],
    });
    alice = site.userId('alice');
    ({ page } = await site.login('alice'));
    await new MainPage(page, site).open();
  });

  after(async () => {
    await site?.stop();
  });

  test('added once from the week page, it stands on the following weeks with its mark', async () => {
    await page.goto(`${site.url}/diary/${alice}/diary2.htm`);
    await Promise.all([page.waitForURL(/-week\.htm$/), new MainPage(page, site).link('week').click()]);
    const href = await day(0).locator('a', { hasText: '+ Appointment' }).getAttribute('href');
    const params = new URLSearchParams(href.slice(href.indexOf('?') + 1));
    monday = new Date(Date.UTC(Number(params.get('year')), MonthNames.indexOf(params.get('month')), Number(params.get('day'))));

    await Promise.all([page.waitForURL(/-appointment\.htm$/), day(0).locator('a', { hasText: '+ Appointment' }).click()]);
    await page.fill('input[name="timehours"]', '9');
    await page.selectOption('select[name="timeminutes"]', '00');
    await page.selectOption('select[name="durationhours"]', '1');
    await page.selectOption('select[name="durationminutes"]', '0');
    for (const logon of ['bob', 'carol']) await page.check(`input[name="useridlist"][value="${site.userId(logon)}"]`);
    await page.fill('textarea[name="entry"]', 'Stand-up');
    await page.selectOption('select[name="repeat"]', 'weekly');
    await page.check('input[name="repeatdays"][value="1"]');
    await page.check('input[name="repeatend"][value="count"]');
    await page.fill('input[name="repeatcount"]', '6');
    assert.match(await page.locator('fieldset.repeats').innerText(), /at most 500/);
    await save('button[value="Add_Appointment"]', 'week');
    assert.match(await day(0).innerText(), /Stand-up/);
    assert.equal(await day(0).getByRole('img', { name: 'Repeats' }).count(), 1);

    for (const weeks of [1, 5]) {
      await showWeek(weeksLater(weeks));
      assert.match(await day(0).innerText(), /09:00 - 10:00/);
      assert.match(await day(0).innerText(), /Stand-up/);
    }
    await showWeek(weeksLater(6));
    assert.doesNotMatch(await page.locator('main').innerText(), /Stand-up/);
    // Bob has it too.
    const bobs = await site.request('bob', {
      view: 'Week', userid: String(site.userId('bob')), year: String(weeksLater(2).getUTCFullYear()),
      month: MonthNames[weeksLater(2).getUTCMonth()], day: String(weeksLater(2).getUTCDate()),
      useridlist: String(site.userId('bob')), groupidlist: '0',
    }, { method: 'GET' });
    const bobsWeek = await (await site.fetch(bobs.location, { as: 'bob' })).text();
    assert.match(bobsWeek, /Stand-up/);
  });

  test('one occurrence moves on its own', async () => {
    await openOccurrence(1);
    assert.match(await page.locator('fieldset.series-scope').innerText(), /Repeats every Monday, 6 times/);
    await page.fill('input[name="timehours"]', '11');
    assert.ok(await page.isChecked('input[name="seriesscope"][value="this"]'));
    await save('button[value="Edit_Appointment"]', 'week');
    assert.match(await day(0).innerText(), /11:00 - 12:00/);
    assert.doesNotMatch(await day(0).innerText(), /09:00 - 10:00/);
    await showWeek(weeksLater(2));
    assert.match(await day(0).innerText(), /09:00 - 10:00/);
  });

  test('"this and the following" deletes the rest of the series', async () => {
    await openOccurrence(3);
    await page.check('input[name="seriesscope"][value="following"]');
    await page.locator('summary', { hasText: 'Delete' }).click();
    await save('button[value="Delete_Appointment"]', 'week');
    for (const weeks of [3, 4, 5]) {
      await showWeek(weeksLater(weeks));
      assert.doesNotMatch(await page.locator('main').innerText(), /Stand-up/, `week ${weeks}`);
    }
    for (const [weeks, time] of [[0, '09:00'], [1, '11:00'], [2, '09:00']]) {
      await showWeek(weeksLater(weeks));
      assert.match(await day(0).innerText(), new RegExp(`${time} - .*\\n?[\\s\\S]*Stand-up`), `week ${weeks}`);
    }
  });
});
