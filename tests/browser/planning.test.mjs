// Planning as a team does it, in a browser: a group shown with its members (and that
// choice kept in the preferences), the main page's next seven days, month steps and
// week numbers, the appointment form's end time, and what the clash page says.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { startSite } from './lib/site.mjs';

const months = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September',
  'October', 'November', 'December'];

// A date `offset` days from today, as the forms send it.
function dayFromToday(offset) {
  const date = new Date();
  date.setDate(date.getDate() + offset);
  return { year: String(date.getFullYear()), month: months[date.getMonth()], day: String(date.getDate()) };
}

function appointment(date, hours, text, users, { minutes = '0', length = ['0', '1', '0'] } = {}) {
  return {
    action: 'Add_Appointment', entrytype: '1', ...date,
    yearold: date.year, monthold: date.month, dayold: date.day,
    timehours: String(hours), timeminutes: minutes,
    durationdays: length[0], durationhours: length[1], durationminutes: length[2],
    startold: 'None', durationold: 'None', entryidold: 'None',
    useridlist: users, groupidlist: '0', useridlistold: '0', groupidlistold: '0',
    entry: text, viewold: 'Week', useridlistview: users, groupidlistview: '0',
  };
}

// Tuesday 3 March 1998.
const march3 = { year: '1998', month: 'March', day: '3' };

describe('planning as a team', () => {
  let site;
  let maja;
  let jonas;
  let lea;
  let north;

  before(async () => {
    site = await startSite({
      users: [
        { logon: 'maja', name: 'Berg, Maja', password: 'maja-pass-1' },
        { logon: 'jonas', name: 'Alm, Jonas', password: 'jonas-pass-2' },
        { logon: 'lea', name: 'Lund, Lea', password: 'lea-pass-33' },
      ],
      groups: [{ name: 'Team North', members: ['maja', 'jonas'] }],
    });
    [maja, jonas, lea] = ['maja', 'jonas', 'lea'].map((logon) => site.userId(logon));
    north = site.groupId('Team North');
    const entries = [
      ['maja', appointment(dayFromToday(0), 9, 'Stand-up', String(maja))],
      ['maja', appointment(dayFromToday(3), 14, 'Budget <b>review</b>', String(maja))],
      ['jonas', appointment(dayFromToday(0), 11, 'Jonas at the dentist', String(jonas))],
      ['maja', appointment(march3, 10, 'Budget <b>review</b>', String(maja), { length: ['0', '1', '30'] })],
      ['jonas', appointment(march3, 9, 'Workshop', String(jonas))],
    ];
    for (const [as, params] of entries) {
      const answer = await site.request(as, { userid: String(site.userId(as)), ...params });
      assert.doesNotMatch(answer.location, /error|exception/, JSON.stringify(params));
    }
  });

  after(async () => {
    await site?.stop();
  });

  const cgi = (params) => `${site.url}/diary/orvo.cgi?${new URLSearchParams(params)}`;
  const entryTexts = (page, selector) =>
    page.locator(selector).evaluateAll((nodes) => nodes.map((node) => node.textContent.replace(/\s+/g, ' ').trim()));

  test('a group with its members: chosen on the selection page, kept in the preferences for the tiles', async () => {
    const { page } = await site.login('lea');
    await page.goto(cgi({ view: 'Week', userid: lea, year: 'Current', month: 'Current', day: 'Current', useridlist: lea, groupidlist: '0' }));
    await Promise.all([page.waitForEvent('load'), page.click('a.choose')]);
    // The preference decides the first choice: the group's own diary.
    assert.ok(await page.isChecked('input[name="groupshow"][value="group"]'));
    await page.uncheck(`input[name="useridlist"][value="${lea}"]`);
    await page.check(`input[name="groupidlist"][value="${north}"]`);
    await page.check('input[name="groupshow"][value="members"]');
    await Promise.all([page.waitForURL(/-week\.htm$/), page.click('input[type="submit"]')]);
    const names = await page.locator('.names').innerText();
    for (const name of ['Maja Berg', 'Jonas Alm', 'Team North']) assert.match(names, new RegExp(name));
    const week = await page.locator('.week-grid').innerText();
    for (const text of ['Stand-up', 'Jonas at the dentist']) assert.match(week, new RegExp(text));

    // Kept for the main page: the preferences choose the group with its members.
    await page.goto(cgi({ view: 'Edit_Preferences', userid: lea }));
    await page.selectOption('select[name="useridlistview"]', '0');
    await page.selectOption('select[name="groupidlistview"]', String(north));
    await page.check('input[name="groupshow"][value="members"]');
    await Promise.all([page.waitForURL(/-diary2\.htm$/), page.click('input[type="submit"]')]);
    await page.goto(cgi({ view: 'Main', userid: lea }));
    await Promise.all([page.waitForURL(/-week\.htm$/), page.click('#tile-week')]);
    assert.match(await page.locator('.week-grid').innerText(), /Jonas at the dentist/);
    assert.match(await page.locator('.names').innerText(), /Maja Berg/);
    // The views' "Choose diaries" starts from the kept choice.
    await Promise.all([page.waitForEvent('load'), page.click('a.choose')]);
    assert.ok(await page.isChecked('input[name="groupshow"][value="members"]'));
  });

  test('the main page lists today and the next six days, each leading to its day', async () => {
    const { page } = await site.login('maja');
    await page.goto(cgi({ view: 'Main', userid: maja }));
    const days = page.locator('.agenda-day');
    assert.equal(await days.count(), 7);
    assert.match(await days.nth(0).locator('h3').innerText(), /^Today, /);
    assert.deepEqual(await entryTexts(page, '.agenda-day:nth-child(1) .agenda-entries li'), ['09:00 - 10:00 Stand-up']);
    assert.deepEqual(await entryTexts(page, '.agenda-day:nth-child(4) .agenda-entries li'),
      ['14:00 - 15:00 Budget <b>review</b>']);
    assert.equal(await days.nth(1).locator('.agenda-entries').count(), 0);
    // The tiles are still there, below.
    assert.ok(await page.locator('#tile-week').isVisible());
    const inThreeDays = dayFromToday(3);
    await Promise.all([page.waitForURL(/-day\.htm$/), days.nth(3).locator('.agenda-entries a').click()]);
    assert.match(await page.locator('h1').innerText(), new RegExp(`${inThreeDays.day} ${inThreeDays.month} ${inThreeDays.year}`));
  });

  test('month arrows step a month, years are the smaller links, cells say whose', async () => {
    const { page } = await site.login('maja');
    await page.goto(cgi({ view: 'Month', userid: maja, year: '1998', month: 'March', useridlist: `${maja},${jonas}`, groupidlist: '0' }));
    await Promise.all([page.waitForURL(/-month\.htm$/), page.click('.period a[rel="next"]')]);
    assert.equal(await page.locator('h1').innerText(), 'April 1998');
    await Promise.all([page.waitForEvent('load'), page.click('.period a[rel="prev"]')]);
    assert.equal(await page.locator('h1').innerText(), 'March 1998');
    await Promise.all([page.waitForEvent('load'), page.click('.year-steps a:last-child')]);
    assert.equal(await page.locator('h1').innerText(), 'March 1999');
    await page.goBack();
    await page.waitForLoadState();
    assert.equal(await page.locator('h1').innerText(), 'March 1998');
    const cell = page.locator('td', { has: page.locator('input.day[value="3"]') });
    assert.deepEqual(await entryTexts(page, 'td:has(input.day[value="3"]) .day-entries li'),
      ['09:00 Jonas: Workshop', '10:00 Maja: Budget <b>review</b>']);
    assert.ok(await cell.isVisible());
  });

  test('week numbers on the month and week pages, right across a year end', async () => {
    const { page } = await site.login('maja');
    await page.goto(cgi({ view: 'Month', userid: maja, year: '2026', month: 'December', useridlist: maja, groupidlist: '0' }));
    const weeks = await entryTexts(page, '.month-grid tbody .week-link');
    assert.deepEqual(weeks, ['Week 49', 'Week 50', 'Week 51', 'Week 52', 'Week 53']);
    await Promise.all([page.waitForURL(/-week\.htm$/), page.locator('.week-link').last().click()]);
    assert.equal(await page.locator('h1').innerText(), '28 December 2026 - 3 January 2027');
    assert.equal(await page.locator('.week-number').innerText(), 'Week 53');
    await Promise.all([page.waitForEvent('load'), page.click('.period a[rel="next"]')]);
    assert.equal(await page.locator('.week-number').innerText(), 'Week 1');
    // The number links to its own week.
    await Promise.all([page.waitForEvent('load'), page.click('.week-number a')]);
    assert.equal(await page.locator('h1').innerText(), '4 - 10 January 2027');
    await page.goto(cgi({ view: 'Month', userid: maja, year: '2027', month: 'January', useridlist: maja, groupidlist: '0' }));
    assert.equal((await entryTexts(page, '.month-grid tbody .week-link'))[0], 'Week 53');
  });

  test('the appointment form keeps end and length in step, and the lists hold each value once', async () => {
    const { page } = await site.login('maja');
    await page.goto(cgi({
      view: 'Add_Appointment', userid: maja, year: '1998', month: 'March', day: '16', timeslot: '36', duration: '4', entryid: 'None', viewold: 'Week',
      useridlist: maja, groupidlist: '0', useridlistview: maja, groupidlistview: '0',
    }));
    const options = (name) => page.locator(`select[name="${name}"] option`).allInnerTexts();
    assert.deepEqual(await options('timeminutes'), ['00', '15', '30', '45']);
    assert.deepEqual(await options('durationminutes'), ['0', '15', '30', '45']);
    assert.deepEqual(await options('durationhours'), Array.from({ length: 24 }, (_, hour) => String(hour)));
    assert.equal(await page.inputValue('input[name="enddate"]'), '1998-03-16');
    assert.equal(await page.inputValue('input[name="endhours"]'), '10');

    // An end sets the length; a length sets the end, across midnight too.
    await page.fill('input[name="endhours"]', '11');
    await page.selectOption('select[name="endminutes"]', '30');
    assert.equal(await page.inputValue('select[name="durationhours"]'), '2');
    assert.equal(await page.inputValue('select[name="durationminutes"]'), '30');
    await page.fill('input[name="durationdays"]', '1');
    assert.equal(await page.inputValue('input[name="enddate"]'), '1998-03-17');
    await page.fill('input[name="enddate"]', '1998-03-18');
    assert.equal(await page.inputValue('input[name="durationdays"]'), '2');
    await page.fill('input[name="enddate"]', '1998-03-16');
    await page.fill('textarea[name="entry"]', 'Planning');
    await Promise.all([page.waitForURL(/-week\.htm$/), page.click('button[value="Add_Appointment"]')]);
    assert.match(await page.locator('.week-grid').innerText(), /09:00 - 11:30/);
  });

  test('the clash page says who, what and until when, and offers the next working days', async () => {
    const { page } = await site.login('jonas');
    const answer = await site.request('jonas', {
      userid: String(jonas), ...appointment(march3, 10, 'Review prep', `${jonas},${maja}`),
    });
    assert.match(answer.location, /conflict\.htm$/);
    await page.goto(site.url + answer.location);
    const clashes = await entryTexts(page, '.clashes li');
    assert.ok(clashes.some((text) => text.startsWith(
      'Maja Berg has an appointment at 10:00 on 3 March 1998 until 11:30: “Budget <b>review</b>”')), clashes.join('\n'));
    const free = await entryTexts(page, '.free-times li');
    const days = new Set(free.map((text) => text.split(',')[0]));
    for (const day of ['Tuesday 3 March 1998', 'Wednesday 4 March 1998', 'Thursday 5 March 1998', 'Friday 6 March 1998',
      'Monday 9 March 1998', 'Tuesday 10 March 1998']) assert.ok(days.has(day), `${day} in ${free.join(' | ')}`);
    assert.ok(!days.has('Saturday 7 March 1998'));
    assert.ok(free.includes('Wednesday 4 March 1998, 08:00 - 09:00'), free.join(' | '));
  });
});
