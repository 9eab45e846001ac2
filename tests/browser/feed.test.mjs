// The diary outside the browser's pages: a clash is settled by clicking a free time,
// and a calendar client subscribes to the feed through the web server's login.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { startSite } from './lib/site.mjs';

const MonthNames = [
  'January', 'February', 'March', 'April', 'May', 'June',
  'July', 'August', 'September', 'October', 'November', 'December',
];

// An appointment action as the form posts it.
function appointment(date, hours, minutes, durationHours, users, entry) {
  const day = { year: String(date.getUTCFullYear()), month: MonthNames[date.getUTCMonth()], day: String(date.getUTCDate()) };
  return {
    action: 'Add_Appointment', entrytype: '1', ...day,
    yearold: day.year, monthold: day.month, dayold: day.day,
    timehours: String(hours), timeminutes: String(minutes),
    durationdays: '0', durationhours: String(durationHours), durationminutes: '0',
    startold: 'None', durationold: 'None', entryidold: 'None',
    useridlist: users, groupidlist: '0', useridlistold: '', groupidlistold: '',
    useridlistview: users, groupidlistview: '0', viewold: 'Week', entry,
  };
}

// Today plus n days, at midnight UTC (orvo's "today" on a server in UTC).
function daysFromToday(n) {
  const now = new Date();
  return new Date(Date.UTC(now.getFullYear(), now.getMonth(), now.getDate() + n));
}

const iso = (date) => date.toISOString().slice(0, 10);

describe('the diary in other calendars', () => {
  let site;
  let alice;
  let bob;
  let work;
  const tomorrow = daysFromToday(1);
  // A Tuesday three to nine days ahead: working hours hold free times that day.
  const tuesday = (() => {
    for (let n = 3; ; ++n) if (daysFromToday(n).getUTCDay() === 2) return daysFromToday(n);
  })();

  before(async () => {
    site = await startSite({
      users: [
        { logon: 'alice', name: 'Smith, Alice', password: 'alice-pass-1' },
        { logon: 'bob', name: 'Brown, Bob', password: 'bob-pass-22' },
      ],
    });
    alice = site.userId('alice');
    bob = site.userId('bob');
    for (const [as, params] of [
      ['alice', appointment(tomorrow, 10, 0, 1, `${alice},${bob}`, 'Planning, budget; Café')],
      ['bob', appointment(tuesday, 9, 0, 2, `${bob}`, 'Dentist')],
    ]) {
      const answer = await site.request(as, params);
      assert.match(answer.location, /-week\.htm$/);
    }
    work = fs.mkdtempSync(path.join(os.tmpdir(), 'diary-client-'));
  });

  after(async () => {
    await site?.stop();
    if (work) fs.rmSync(work, { recursive: true, force: true });
  });

  test('the feed is text/calendar behind the login, to its owner only', async () => {
    // Answered by orvo itself: no page file, no redirection.
    const address = `/diary/orvo.cgi?view=Feed&userid=${alice}`;
    const feed = await site.fetch(address, { as: 'alice' });
    assert.equal(feed.status, 200);
    assert.equal(feed.headers.get('content-type'), 'text/calendar; charset=utf-8');
    assert.match(await feed.text(), /^BEGIN:VCALENDAR\r\n/);
    // Bodies are read whole, so that no half-read connection is left to a later request.
    const anonymous = await site.fetch(address);
    await anonymous.arrayBuffer();
    assert.equal(anonymous.status, 401);
    const other = await site.fetch(address, { as: 'bob' });
    const otherText = await other.text();
    assert.equal(other.headers.get('location'), '/diary/error002.htm', `another user gets ${other.status}`);
    assert.doesNotMatch(otherText, /VCALENDAR/);
  });

  test('a free time on the clash page books the appointment in two clicks', async () => {
    // Alice asks for Tuesday 09:00 with Bob, who has the dentist until 11:00.
    const answer = await site.request('alice', appointment(tuesday, 9, 0, 1, `${alice},${bob}`, 'Review'));
    assert.match(answer.location, new RegExp(`^/diary/${alice}/p/[0-9a-f]{24}-conflict\\.htm$`));
    const { page } = await site.login('alice');
    await page.goto(`${site.url}${answer.location}`);
    const first = page.locator('ul.free-times a').first();
    assert.match(await first.innerText(), /^Tuesday \d+ \w+ \d+, 11:00 - 12:00$/);
    // Up to three later the same day, then the first on each of the next five working days.
    assert.equal(await page.locator('ul.free-times a').count(), 8);

    await Promise.all([page.waitForURL(/-appointment\.htm$/), first.click()]);
    assert.equal(await page.inputValue('input[name="timehours"]'), '11');
    assert.equal(await page.inputValue('textarea[name="entry"]'), 'Review');
    assert.ok(await page.isChecked(`input[name="useridlist"][value="${bob}"]`));
    await Promise.all([page.waitForURL(/-week\.htm$/), page.click('button[value="Add_Appointment"]')]);

    // Booked for both, at 11:00, with no clash.
    const bobsWeek = await site.request('alice', {
      view: 'Week', userid: String(alice), year: String(tuesday.getUTCFullYear()),
      month: MonthNames[tuesday.getUTCMonth()], day: String(tuesday.getUTCDate()),
      useridlist: String(bob), groupidlist: '0',
    }, { method: 'GET' });
    assert.match(bobsWeek.location, /-week\.htm$/);
    const week = await (await site.fetch(bobsWeek.location, { as: 'alice' })).text();
    assert.match(week, /11:00 - 12:00/);
    // The timed note the clash was stored as is replaced: one Review, the booked one.
    assert.equal(week.match(/Review/g).length, 1, week);
  });

  test('a free time after a clashing change moves the appointment', async () => {
    // Alice's stand-up on Wednesday 15:00, moved to Tuesday 09:00 with Bob, who is at the dentist.
    const wednesday = new Date(tuesday.getTime() + 86400000);
    const booked = await site.request('alice', appointment(wednesday, 15, 0, 1, `${alice}`, 'Standup'));
    assert.match(booked.location, /-week\.htm$/);
    // The week page of Tuesday showing the given diaries, as orvo writes it.
    const weekOf = async (users) => {
      const answer = await site.request('alice', {
        view: 'Week', userid: String(alice), year: String(tuesday.getUTCFullYear()),
        month: MonthNames[tuesday.getUTCMonth()], day: String(tuesday.getUTCDate()), useridlist: users, groupidlist: '0',
      }, { method: 'GET' });
      assert.match(answer.location, /-week\.htm$/);
      return (await site.fetch(answer.location, { as: 'alice' })).text();
    };
    const edit = (await weekOf(String(alice))).match(/HREF="([^"]*view=Edit_Appointment[^"]*)">[^<]*<\/A>: <B>Standup/);
    assert.ok(edit, 'the week links the stand-up to its form');

    const { page } = await site.login('alice');
    await page.goto(`${site.url}${edit[1].replaceAll('&amp;', '&')}`);
    await page.fill('input[name="day"]', String(tuesday.getUTCDate()));
    await page.selectOption('select[name="month"]', MonthNames[tuesday.getUTCMonth()]);
    await page.fill('input[name="year"]', String(tuesday.getUTCFullYear()));
    await page.fill('input[name="timehours"]', '9');
    await page.check(`input[name="useridlist"][value="${bob}"]`);
    await Promise.all([page.waitForURL(/-conflict\.htm$/), page.click('button[value="Edit_Appointment"]')]);

    const first = page.locator('ul.free-times a').first();
    const [, hour] = (await first.innerText()).match(/^Tuesday \d+ \w+ \d+, (\d\d):00 - \d\d:00$/);
    await Promise.all([page.waitForURL(/-appointment\.htm$/), first.click()]);
    assert.equal(await page.inputValue('input[name="timehours"]'), String(Number(hour)));
    assert.equal(await page.inputValue('textarea[name="entry"]'), 'Standup');
    await Promise.all([page.waitForURL(/-week\.htm$/), page.click('button[value="Edit_Appointment"]')]);

    // One stand-up, at the free time, in both diaries; Wednesday's is gone.
    for (const users of [String(alice), String(bob)]) {
      const week = await weekOf(users);
      assert.equal(week.match(/Standup/g).length, 1, week);
      assert.match(week, new RegExp(`>${hour}:00 - \\d\\d:00</FONT><BR><A [^>]*>[^<]*</A>: <B>Standup`));
    }
  });
  test('vdirsyncer subscribes with basic authentication and khal lists the entries', () => {
    const calendar = path.join(work, 'calendar') + '/';
    fs.mkdirSync(calendar);
    const feedUrl = `${site.url}/diary/orvo.cgi?view=Feed&userid=${alice}&useridlist=${alice},${bob}&groupidlist=0`;
    const vdirsyncerConfig = path.join(work, 'vdirsyncer.conf');
    fs.writeFileSync(vdirsyncerConfig, [
      '[general]', `status_path = "${work}/status/"`, '',
      '[pair diary]', 'a = "diary_feed"', 'b = "diary_local"', 'collections = null', '',
      '[storage diary_feed]', 'type = "http"', `url = "${feedUrl}"`,
      'username = "alice"', `password = "${site.password('alice')}"`, '',
      '[storage diary_local]', 'type = "filesystem"', `path = "${calendar}"`, 'fileext = ".ics"', '',
    ].join('\n'));
    const env = { ...process.env, HOME: work, LC_ALL: 'C.UTF-8', TZ: 'UTC' };
    execFileSync('vdirsyncer', ['-c', vdirsyncerConfig, 'discover', 'diary'], { env, input: '', stdio: 'pipe' });
    execFileSync('vdirsyncer', ['-c', vdirsyncerConfig, 'sync'], { env, stdio: 'pipe' });
    // Planning, the dentist, the review booked at a free time (its clash note replaced)
    // and the stand-up moved to a free time.
    assert.equal(fs.readdirSync(calendar).filter((name) => name.endsWith('.ics')).length, 4);

    const khalConfig = path.join(work, 'khal.conf');
    fs.writeFileSync(khalConfig, [
      '[calendars]', '[[diary]]', `path = ${calendar}`, 'type = calendar',
      '[locale]', 'local_timezone = UTC', 'default_timezone = UTC',
      'timeformat = %H:%M', 'dateformat = %Y-%m-%d', 'longdateformat = %Y-%m-%d',
      'datetimeformat = %Y-%m-%d %H:%M', 'longdatetimeformat = %Y-%m-%d %H:%M',
      '[sqlite]', `path = ${work}/khal.db`, '',
    ].join('\n'));
    const listed = execFileSync('khal', ['-c', khalConfig, 'list', iso(tomorrow), '10d', '--format', '{start} {end} {title}'],
      { env, encoding: 'utf-8' });
    assert.match(listed, new RegExp(`${iso(tomorrow)} 10:00 ${iso(tomorrow)} 11:00 Planning, budget; Café`));
    assert.match(listed, new RegExp(`${iso(tuesday)} 09:00 ${iso(tuesday)} 11:00 Dentist`));
    assert.match(listed, new RegExp(`${iso(tuesday)} 11:00 ${iso(tuesday)} 12:00 Review`));
  });
});
