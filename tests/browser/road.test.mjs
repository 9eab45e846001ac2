// The whole road through the browser: a person logs in, adds, moves and deletes an
// appointment through the forms, meets a clash, takes a colleague off an entry and
// answers the delete question, adds notes and changes their preferences.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { MainPage, startSite } from './lib/site.mjs';

const MonthNames = [
  'January', 'February', 'March', 'April', 'May', 'June',
  'July', 'August', 'September', 'October', 'November', 'December',
];

describe('the road of an entry', () => {
  let site;
  let page;
  let alice;
  let bob;

  // The week page's column of day n (0 = Monday).
  const day = (n) => page.locator('section.week-day').nth(n);

  // The date of a week column, from its add link: { year, month, day }.
  async function dateOf(n) {
    const href = await day(n).locator('a', { hasText: '+ Appointment' }).getAttribute('href');
    const params = new URLSearchParams(href.slice(href.indexOf('?') + 1));
    return { year: params.get('year'), month: params.get('month'), day: params.get('day') };
  }

  // Ticks a colleague on an entry form; the person filling it in is ticked already.
  async function tick(userId) {
    assert.ok(await page.isChecked(`input[name="useridlist"][value="${alice}"]`));
    await page.check(`input[name="useridlist"][value="${userId}"]`);
    assert.ok(await page.isChecked(`input[name="useridlist"][value="${alice}"]`), 'ticking a colleague keeps oneself');
  }

  async function save(button, pageName) {
    await Promise.all([page.waitForURL(new RegExp(`[/-]${pageName}\\.htm$`)), page.click(button)]);
  }

  // Alice's own week (from the main page's week link).
  async function openWeek() {
    await page.goto(`${site.url}/diary/${alice}/diary2.htm`);
    await Promise.all([page.waitForURL(/-week\.htm$/), new MainPage(page, site).link('week').click()]);
  }

  // Someone's week of the given date, as Alice sees it.
  async function weekText(userId, date) {
    const query = new URLSearchParams({
      view: 'Week', userid: String(alice), year: date.year, month: date.month, day: date.day,
      useridlist: String(userId), groupidlist: '0',
    });
    const answer = await site.request('alice', Object.fromEntries(query), { method: 'GET' });
    assert.match(answer.location, new RegExp(`^/diary/${alice}/p/[0-9a-f]{24}-week\\.htm$`));
    const response = await site.fetch(answer.location, { as: 'alice' });
    return response.text();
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
    const main = new MainPage(page, site);
    await main.open();
    assert.equal(main.userIdFromUrl(), String(alice));
  });

  after(async () => {
    await site?.stop();
  });

  test('an appointment added through the form shows in the week', async () => {
    await openWeek();
    const monday = await dateOf(0);
    await Promise.all([page.waitForURL(/-appointment\.htm$/), day(0).locator('a', { hasText: '+ Appointment' }).click()]);
    assert.equal(await page.locator('h1').innerText(), `New appointment on ${monday.day} ${monday.month} ${monday.year}`);
    assert.equal(await page.locator('button[value="Delete_Appointment"]').count(), 0, 'a new entry has no delete');
    await page.fill('input[name="timehours"]', '10');
    await page.selectOption('select[name="timeminutes"]', '00');
    await page.selectOption('select[name="durationhours"]', '1');
    await page.selectOption('select[name="durationminutes"]', '30');
    await page.fill('textarea[name="entry"]', 'Budget <review>');
    await save('button[value="Add_Appointment"]', 'week');
    assert.equal(await page.locator('[role="status"]').innerText(), 'The appointment was added.');
    const column = await day(0).innerText();
    assert.match(column, /10:00 - 11:30/);
    assert.match(column, /Budget <review>/);
  });

  test('opened from its link it moves to the next day', async () => {
    const link = day(0).locator('a[href*="view=Edit_Appointment"]');
    await Promise.all([page.waitForURL(/-appointment\.htm$/), link.click()]);
    assert.equal(await page.inputValue('textarea[name="entry"]'), 'Budget <review>');
    assert.equal(await page.inputValue('input[name="timehours"]'), '10');
    assert.equal(await page.locator('button[value="Delete_Appointment"]').count(), 1);

    // The next day, computed from the form's own date (it may be in the next month).
    const year = Number(await page.inputValue('input[name="year"]'));
    const month = MonthNames.indexOf(await page.inputValue('select[name="month"]'));
    const next = new Date(Date.UTC(year, month, Number(await page.inputValue('input[name="day"]')) + 1));
    await page.fill('input[name="day"]', String(next.getUTCDate()));
    await page.selectOption('select[name="month"]', { label: MonthNames[next.getUTCMonth()] });
    await page.fill('input[name="year"]', String(next.getUTCFullYear()));
    await save('button[value="Edit_Appointment"]', 'week');
    assert.doesNotMatch(await day(0).innerText(), /Budget/);
    assert.match(await day(1).innerText(), /Budget <review>/);
  });

  test('deleted from its form it is gone', async () => {
    await Promise.all([
      page.waitForURL(/-appointment\.htm$/),
      day(1).locator('a[href*="view=Edit_Appointment"]').click(),
    ]);
    // Delete asks once: its button shows only after "Delete..." is opened.
    const remove = page.locator('button[value="Delete_Appointment"]');
    assert.ok(!(await remove.isVisible()));
    await page.locator('summary', { hasText: 'Delete' }).click();
    await save('button[value="Delete_Appointment"]', 'week');
    assert.doesNotMatch(await page.locator('.week-grid').innerText(), /Budget/);
    assert.equal(await page.locator('[role="status"]').innerText(), 'The appointment was deleted.');
  });

  test('saving a new appointment, going back and saving again stores it once', async () => {
    await openWeek();
    await Promise.all([page.waitForURL(/-appointment\.htm$/), day(6).locator('a', { hasText: '+ Appointment' }).click()]);
    await page.fill('textarea[name="entry"]', 'Sent twice');
    await save('button[value="Add_Appointment"]', 'week');
    await page.goBack();
    await page.waitForURL(/-appointment\.htm$/);
    await save('button[value="Add_Appointment"]', 'week');
    const sunday = await day(6).innerText();
    assert.equal(sunday.split('Sent twice').length - 1, 1, sunday);
  });

  test('an appointment with nobody ticked is refused with a clear message', async () => {
    await openWeek();
    await Promise.all([page.waitForURL(/-appointment\.htm$/), day(0).locator('a', { hasText: '+ Appointment' }).click()]);
    await page.uncheck(`input[name="useridlist"][value="${alice}"]`);
    await page.fill('textarea[name="entry"]', 'For nobody');
    await save('button[value="Add_Appointment"]', 'error008');
    assert.equal(await page.locator('h1').innerText(), 'Nobody was chosen');
    await openWeek();
    assert.doesNotMatch(await page.locator('.week-grid').innerText(), /For nobody/);
  });

  test("a clash with a colleague's appointment is explained and stored as notes", async () => {
    const wednesday = await dateOf(2);
    const answer = await site.request('bob', {
      action: 'Add_Appointment', entrytype: '1', userid: String(bob), ...wednesday,
      yearold: wednesday.year, monthold: wednesday.month, dayold: wednesday.day,
      timehours: '10', timeminutes: '0', durationdays: '0', durationhours: '1', durationminutes: '0',
      startold: 'None', durationold: 'None', entryidold: 'None',
      useridlist: String(bob), groupidlist: '0', useridlistold: String(bob), groupidlistold: '0',
      useridlistview: String(bob), groupidlistview: '0', viewold: 'Week', entry: 'Dentist',
    });
    assert.match(answer.location, new RegExp(`^/diary/${bob}/p/[0-9a-f]{24}-week\\.htm$`));

    await Promise.all([page.waitForURL(/-appointment\.htm$/), day(2).locator('a', { hasText: '+ Appointment' }).click()]);
    await page.fill('input[name="timehours"]', '10');
    await page.selectOption('select[name="timeminutes"]', '30');
    await page.selectOption('select[name="durationhours"]', '2');
    await tick(bob);
    await page.fill('textarea[name="entry"]', 'Planning');
    await save('button[value="Add_Appointment"]', 'conflict');

    const text = await page.locator('main').innerText();
    assert.match(text, /stored as timed notes/);
    assert.doesNotMatch(text, /Nothing was changed/);
    assert.match(
      await page.locator('ul.clashes').innerText(),
      new RegExp(`Bob Brown has an appointment at 10:00 on ${wednesday.day} ${wednesday.month} ${wednesday.year}`),
    );

    // "View" opens Bob's day, where both the appointment and the new note stand.
    await Promise.all([page.waitForURL(/-day\.htm$/), page.locator('ul.clashes a', { hasText: 'View' }).click()]);
    const bobsDay = await page.locator('main').innerText();
    assert.match(bobsDay, /Dentist/);
    assert.match(bobsDay, /10:30/);
    assert.match(bobsDay, /Planning/);
    await page.goBack();
    await Promise.all([page.waitForURL(/-week\.htm$/), page.locator('a', { hasText: 'Back to the week' }).click()]);
    assert.match(await day(2).innerText(), /Planning/);
  });

  test('taking a colleague off an entry asks, and the answer deletes it from their diary', async () => {
    const thursday = await dateOf(3);
    await Promise.all([page.waitForURL(/-appointment\.htm$/), day(3).locator('a', { hasText: '+ Appointment' }).click()]);
    await page.fill('input[name="timehours"]', '14');
    await page.selectOption('select[name="durationhours"]', '1');
    await tick(bob);
    await page.fill('textarea[name="entry"]', 'Review');
    await save('button[value="Add_Appointment"]', 'week');
    assert.match(await weekText(bob, thursday), /Review/);

    await openWeek();
    await Promise.all([
      page.waitForURL(/-appointment\.htm$/),
      day(3).locator('a[href*="view=Edit_Appointment"]').click(),
    ]);
    await page.uncheck(`input[name="useridlist"][value="${bob}"]`);
    await save('button[value="Edit_Appointment"]', 'deletequery');
    assert.match(await page.locator('ul.names').innerText(), /Bob Brown/);
    assert.match(await weekText(bob, thursday), /Review/, 'Bob keeps it until the question is answered');

    await save('button[value="Delete_Appointment"]', 'week');
    assert.doesNotMatch(await weekText(bob, thursday), /Review/);
    assert.match(await weekText(alice, thursday), /Review/);
  });

  test('a day note and a timed note', async () => {
    await openWeek();
    await Promise.all([page.waitForURL(/-note\.htm$/), day(4).locator('a', { hasText: '+ Note' }).click()]);
    assert.equal(await page.inputValue('select[name="entrytype"]'), '3');
    // A reminder has no time: the time fields show only for a timed note.
    assert.ok(!(await page.locator('input[name="timehours"]').isVisible()));
    await page.fill('textarea[name="entry"]', 'Office closed');
    await save('button[value="Add_Note"]', 'week');
    assert.match(await day(4).locator('.reminders').innerText(), /Office closed/);

    await Promise.all([page.waitForURL(/-note\.htm$/), day(4).locator('a', { hasText: '+ Note' }).click()]);
    await page.selectOption('select[name="entrytype"]', '2');
    assert.ok(await page.locator('input[name="timehours"]').isVisible());
    await page.fill('input[name="timehours"]', '16');
    await page.selectOption('select[name="timeminutes"]', '45');
    await page.fill('textarea[name="entry"]', 'Call Per');
    await save('button[value="Add_Note"]', 'week');
    const friday = await day(4).innerText();
    assert.match(friday, /16:45/);
    assert.match(friday, /Call Per/);
    assert.match(friday, /Office closed/);
  });

  test('saved preferences change the default view and the reload interval', async () => {
    await openWeek();
    assert.equal(await page.evaluate(() => window.diaryReload.seconds), 60);
    assert.doesNotMatch(await page.locator('.names').innerText(), /Bob Brown/);

    await page.goto(`${site.url}/diary/${alice}/diary2.htm`);
    await Promise.all([
      page.waitForURL(/-preferences\.htm$/),
      new MainPage(page, site).link('preferences').click(),
    ]);
    await page.selectOption('select[name="useridlistview"]', [String(alice), String(bob)]);
    await page.selectOption('select[name="groupidlistview"]', ['0']);
    await page.fill('input[name="refreshrate"]', '120');
    await Promise.all([page.waitForURL(/-diary2\.htm$/), page.click('input[type="submit"]')]);

    await openWeek();
    assert.equal(await page.evaluate(() => window.diaryReload.seconds), 120);
    const shown = await page.locator('.names').innerText();
    assert.match(shown, /Alice Smith/);
    assert.match(shown, /Bob Brown/);
  });
});
