// Every answer has a page of its own: through the web server, concurrent requests of
// one user each get the page they asked for, concurrent feeds of one user each their
// own diaries, and a page address that was cleaned away leads to the current view of
// its kind.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { after, before, describe, test } from 'node:test';
import { startSite } from './lib/site.mjs';

const months = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September', 'October',
  'November', 'December'];

// The Mondays of 2030 (1 January 2030 is a Tuesday): a week asked for on its Monday has
// that day in its own address.
const mondays = Array.from({ length: 50 }, (_, i) => new Date(Date.UTC(2030, 0, 7 + 7 * i)));
const dateParams = (day) => ({
  year: String(day.getUTCFullYear()), month: months[day.getUTCMonth()], day: String(day.getUTCDate()),
});

describe('pages of their own', () => {
  let site;
  let alice;
  let team;

  before(async () => {
    site = await startSite({
      users: [
        { logon: 'alice', name: 'Smith, Alice', password: 'alice-pass-1' },
        { logon: 'bob', name: 'Jones, Bob', password: 'bob-pass-1' },
      ],
      groups: [{ name: 'Team', members: ['bob'] }],
    });
    alice = site.userId('alice');
    team = site.groupId('Team');
  });

  after(async () => {
    await site?.stop();
  });

  // The page an answer leads to, fetched as the browser would right after it.
  async function follow(answer) {
    assert.equal(answer.status, 302, JSON.stringify(answer));
    assert.match(answer.location, new RegExp(`^/diary/${alice}/p/[0-9a-f]{24}-\\w+\\.htm$`));
    const response = await site.fetch(answer.location, { as: 'alice' });
    assert.equal(response.status, 200, answer.location);
    return response.text();
  }

  const canonical = (page) => (/<link rel="canonical" href="([^"]*)"/.exec(page)?.[1] ?? '').replaceAll('&amp;', '&');

  test('four clients of one user each get the page they asked for', async () => {
    const own = { userid: String(alice), useridlist: String(alice), groupidlist: '0' };
    // One step of client c: a week, a day or a month of its own date, or an add of a unique text.
    async function step(c, i) {
      const day = mondays[(c * 13 + i * 7) % mondays.length];
      const { year, month, day: dayText } = dateParams(day);
      switch ((c + i) % 4) {
        case 0: {
          const page = await follow(await site.request('alice', { view: 'Week', ...dateParams(day), ...own }, { method: 'GET' }));
          return canonical(page).includes(`view=Week&year=${year}&month=${month}&day=${dayText}&`);
        }
        case 1: {
          const page = await follow(await site.request('alice', { view: 'Day', ...dateParams(day), ...own }, { method: 'GET' }));
          return canonical(page).includes(`view=Day&year=${year}&month=${month}&day=${dayText}&`);
        }
        case 2: {
          const page = await follow(await site.request('alice', { view: 'Month', year, month, ...own }, { method: 'GET' }));
          return canonical(page).includes(`view=Month&month=${month}&year=${year}&`);
        }
        default: {
          const text = `Client ${c} note ${i}`;
          const page = await follow(await site.request('alice', {
            action: 'Add_Note', entrytype: '3', userid: String(alice), ...dateParams(day),
            yearold: year, monthold: month, dayold: dayText, startold: 'None', entryidold: 'None',
            useridlist: String(alice), groupidlist: '0', useridlistold: '0', groupidlistold: '0', entry: text,
            viewold: 'Week', useridlistview: String(alice), groupidlistview: '0',
          }));
          return canonical(page).includes(`view=Week&year=${year}&month=${month}&day=${dayText}&`) &&
            page.includes(text);
        }
      }
    }
    const perClient = 55;
    const results = await Promise.all([0, 1, 2, 3].map(async (c) => {
      const crossed = [];
      for (let i = 0; i < perClient; i++) if (!(await step(c, i))) crossed.push(i);
      return crossed;
    }));
    assert.deepEqual(results, [[], [], [], []], 'pages that showed another request\'s view');
    // No page was written into the user's folder itself.
    assert.deepEqual(fs.readdirSync(`${site.diary}${alice}`).filter((name) => name.endsWith('.htm')), []);
  });

  test('two feeds of one user fetched at once each hold only their own diaries', async () => {
    const note = (list, text, day) => site.request('alice', {
      action: 'Add_Note', entrytype: '3', userid: String(alice), ...dateParams(day),
      yearold: String(day.getUTCFullYear()), monthold: months[day.getUTCMonth()], dayold: String(day.getUTCDate()),
      startold: 'None',
      entryidold: 'None', ...list, useridlistold: '0', groupidlistold: '0', entry: text,
      viewold: 'Week', useridlistview: String(alice), groupidlistview: '0',
    });
    const soon = new Date();
    for (let i = 0; i < 3; i++) {
      const day = new Date(Date.UTC(soon.getUTCFullYear(), soon.getUTCMonth(), soon.getUTCDate() + 2 + i));
      assert.match((await note({ useridlist: String(alice), groupidlist: '0' }, `Own ${i}`, day)).location, /-week\.htm$/);
      assert.match((await note({ useridlist: '0', groupidlist: String(team) }, `Team ${i}`, day)).location, /-week\.htm$/);
    }
    const feed = (list) => `/diary/orvo.cgi?view=Feed&userid=${alice}&${new URLSearchParams(list)}`;
    const ownFeed = feed({ useridlist: String(alice), groupidlist: '0' });
    const teamFeed = feed({ useridlist: '0', groupidlist: String(team) });
    const summaries = (text) => [...text.matchAll(/^SUMMARY:(.*)\r$/gm)].map((m) => m[1]).sort();
    for (let round = 0; round < 30; round++) {
      const [own, teams] = await Promise.all([ownFeed, teamFeed].map((address) => site.fetch(address, { as: 'alice' })));
      for (const response of [own, teams]) {
        assert.equal(response.status, 200);
        assert.equal(response.headers.get('content-type'), 'text/calendar; charset=utf-8');
        assert.match(response.headers.get('etag'), /^"[0-9a-f]{16}"$/);
      }
      assert.deepEqual(summaries(await own.text()), ['Own 0', 'Own 1', 'Own 2']);
      assert.deepEqual(summaries(await teams.text()), ['Team 0', 'Team 1', 'Team 2']);
    }
    // A client that has the feed gets 304 without a body.
    const first = await site.fetch(ownFeed, { as: 'alice' });
    await first.arrayBuffer();
    const again = await site.fetch(ownFeed, { as: 'alice', headers: { 'If-None-Match': first.headers.get('etag') } });
    assert.equal(again.status, 304);
    assert.equal(again.headers.get('etag'), first.headers.get('etag'));
    assert.equal((await again.arrayBuffer()).byteLength, 0);
    // Nobody else gets the feed.
    assert.equal((await site.fetch(ownFeed, { as: 'bob' })).status, 302);
    assert.match((await site.request('bob', { view: 'Feed', userid: String(alice) }, { method: 'GET' })).location,
      /error002/);
  });

  test('a page address that leads to no file gives the current view of its kind, to its user alone', async () => {
    const today = new Date();
    const gone = '0000000000000001000004d2';
    for (const [address, view] of [
      [`/diary/${alice}/p/${gone}-week.htm`, 'Week'],
      [`/diary/${alice}/p/${gone}-day.htm`, 'Day'],
      [`/diary/${alice}/p/${gone}-month.htm`, 'Month'],
      [`/diary/${alice}/week.htm`, 'Week'],
    ]) {
      const response = await site.fetch(address, { as: 'alice' });
      await response.arrayBuffer();
      const location = (response.headers.get('location') || '').replace(site.url, '');
      const page = await follow({ status: response.status, location });
      assert.match(canonical(page), new RegExp(`view=${view}&`), address);
      assert.ok(canonical(page).includes(`year=${today.getFullYear()}`), canonical(page));
      assert.equal((await site.fetch(address, { as: 'bob' })).status, 401, address);
    }
    const main = await site.fetch(`/diary/${alice}/p/${gone}-conflict.htm`, { as: 'alice' });
    assert.match(main.headers.get('location'), /-diary2\.htm$/);
    // A page that is there is served to its user alone.
    const week = await site.request('alice', { view: 'Week', ...dateParams(mondays[3]) }, { method: 'GET' });
    assert.equal((await site.fetch(week.location, { as: 'bob' })).status, 401);
    assert.equal((await site.fetch(week.location, { as: 'alice' })).status, 200);
    // Anything else that is not there is simply not found.
    assert.equal((await site.fetch('/diary/nothing.css', { as: 'alice' })).status, 404);
  });
});
