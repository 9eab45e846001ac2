// Every page the diary shows, checked at a desktop and a phone size: axe-core against the
// WCAG 2.1 A and AA rules, and the focus ring of every stop of the keyboard, which must
// stand out 3:1 against what lies behind it. The pages: the main page, the views, the
// selection and preferences pages, each entry form, the pages an action ends on, the
// error pages, the subscribe page and the server's 401 page.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { repo, startSite } from './lib/site.mjs';

const axeSource = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const rules = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'];
const sizes = [
  { name: 'desktop', width: 1280, height: 800 },
  { name: 'phone', width: 390, height: 844 },
];

// The violations of the page as it stands, one line per rule and element.
async function violations(page) {
  if (!(await page.evaluate(() => typeof window.axe === 'object'))) await page.addScriptTag({ content: axeSource });
  const found = await page.evaluate(
    (tags) => window.axe.run(document, { runOnly: { type: 'tag', values: tags } }).then((r) => r.violations),
    rules,
  );
  return found.flatMap((v) => v.nodes.map((node) => `${v.id} at ${node.target.join(' ')}: ${v.help}`));
}

// The keyboard's focus as it stands: the element, and the contrast of its ring (outline)
// against the backgrounds behind the ring, read at the middle of each of its four sides.
function focusRing() {
  const element = document.activeElement;
  if (!element || element === document.body) return null;
  // Once round the page, the keyboard comes back to the first stop.
  if (window.focusStops.has(element)) return { again: true };
  window.focusStops.add(element);
  const style = getComputedStyle(element);
  const text = (element.innerText || element.value || element.getAttribute('aria-label') || '').trim();
  const name = `${element.tagName.toLowerCase()}${element.id ? '#' + element.id : ''} "${text.slice(0, 40)}"`;
  const width = parseFloat(style.outlineWidth);
  if (style.outlineStyle === 'none' || !(width >= 1)) return { name, ratio: 0, against: 'no ring' };

  const parse = (colour) => {
    const parts = /rgba?\(([^)]*)\)/.exec(colour)?.[1].split(/[\s,/]+/).filter(Boolean).map(Number);
    return parts && { r: parts[0], g: parts[1], b: parts[2], a: parts.length > 3 ? parts[3] : 1 };
  };
  const over = (top, under) => {
    const mix = (key) => top[key] * top.a + under[key] * (1 - top.a);
    return { r: mix('r'), g: mix('g'), b: mix('b'), a: 1 };
  };
  const luminance = ({ r, g, b }) => {
    const linear = (value) => ((value /= 255) <= 0.04045 ? value / 12.92 : ((value + 0.055) / 1.055) ** 2.4);
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
  };
  // The colours behind a point: the layers there composited from white; a gradient gives
  // each of its colours.
  const behind = (x, y) => {
    const layers = [];
    for (const layer of document.elementsFromPoint(x, y)) {
      if (layer !== element && element.contains(layer)) continue;
      const layerStyle = getComputedStyle(layer);
      const stops = layerStyle.backgroundImage.match(/rgba?\([^)]*\)/g);
      if (stops) return stops.map((stop) => layers.reduceRight((under, top) => over(top, under), parse(stop)));
      const colour = parse(layerStyle.backgroundColor);
      if (colour && colour.a > 0) layers.push(colour);
      if (colour && colour.a === 1) break;
    }
    return [layers.reduceRight((under, top) => over(top, under), { r: 255, g: 255, b: 255, a: 1 })];
  };

  const box = element.getBoundingClientRect();
  const reach = parseFloat(style.outlineOffset) + width / 2;
  const middle = { x: (box.left + box.right) / 2, y: (box.top + box.bottom) / 2 };
  const points = [
    [box.left - reach, middle.y], [box.right + reach, middle.y], [middle.x, box.top - reach], [middle.x, box.bottom + reach],
  ].filter(([x, y]) => x >= 0 && y >= 0 && x < innerWidth && y < innerHeight);
  let worst = { ratio: Infinity, against: 'nothing in view' };
  for (const [x, y] of points) {
    for (const background of behind(x, y)) {
      const ring = over(parse(style.outlineColor), background);
      const [light, dark] = [luminance(ring), luminance(background)].sort((a, b) => b - a);
      const ratio = (light + 0.05) / (dark + 0.05);
      if (ratio < worst.ratio) worst = { ratio, against: `${style.outlineColor} on rgb(${background.r}, ${background.g}, ${background.b})` };
    }
  }
  return { name, ...worst };
}

// Tabs through the whole page from its top; the rings that stand out less than 3:1.
async function weakFocusRings(page) {
  await page.evaluate(() => {
    document.activeElement?.blur();
    window.scrollTo(0, 0);
    window.focusStops = new WeakSet();
  });
  const stops = await page.evaluate(() => document.querySelectorAll('a[href], button, input, select, textarea, summary, [tabindex]').length);
  const weak = [];
  let reached = 0;
  for (let step = 0; step < 2 * stops + 5; step++) {
    await page.keyboard.press('Tab');
    const ring = await page.evaluate(focusRing);
    if (ring === null) continue;
    if (ring.again) break;
    reached++;
    if (ring.ratio < 3) weak.push(`${ring.name}: ${ring.ratio.toFixed(2)}:1, ${ring.against}`);
  }
  assert.ok(reached > 0, 'the keyboard reaches nothing');
  return weak;
}

// Today, as the forms send a date.
function today() {
  const now = new Date();
  const [year, month, day] = [String(now.getFullYear()), now.toLocaleString('en-GB', { month: 'long' }), String(now.getDate())];
  return { year, month, day, yearold: year, monthold: month, dayold: day };
}

// Monday 2 March 1998 to Sunday 8 March 1998.
const march = (day) => ({ year: '1998', month: 'March', day: String(day), yearold: '1998', monthold: 'March', dayold: String(day) });

describe('accessibility of every page', () => {
  let site;
  let page;
  let alice;
  let bob;
  let sales;

  const cgi = (params) => `${site.url}/diary/orvo.cgi?${new URLSearchParams({ userid: String(alice), ...params })}`;
  const shown = () => ({ useridlist: `${alice},${bob}`, groupidlist: String(sales) });
  const formLists = (entryid = 'None') => ({
    entryid, viewold: 'Week', useridlist: String(alice), groupidlist: '0',
    useridlistview: `${alice},${bob}`, groupidlistview: String(sales),
  });

  function appointment(day, hours, text, users, extra = {}) {
    return {
      action: 'Add_Appointment', entrytype: '1', ...march(day),
      timehours: String(hours), timeminutes: '0', durationdays: '0', durationhours: '1', durationminutes: '0',
      startold: 'None', durationold: 'None', entryidold: 'None',
      useridlist: users, groupidlist: '0', useridlistold: '0', groupidlistold: '0',
      entry: text, viewold: 'Week', useridlistview: users, groupidlistview: '0', ...extra,
    };
  }

  function note(day, hours, text, users) {
    return {
      action: 'Add_Note', entrytype: hours === null ? '3' : '2', ...march(day),
      ...(hours === null ? {} : { timehours: String(hours), timeminutes: '15' }),
      startold: 'None', entryidold: 'None', useridlist: users, groupidlist: '0', useridlistold: '0', groupidlistold: '0',
      entry: text, viewold: 'Week', useridlistview: users, groupidlistview: '0',
    };
  }

  // Opens a page by a request of the browser itself.
  const visit = (url) => async () => {
    await page.goto(url);
  };

  // Opens the page an action of Alice's ends on (the action is sent from here).
  const afterAction = (params) => async () => {
    const answer = await site.request('alice', { userid: String(alice), ...params });
    assert.equal(answer.status, 302);
    await page.goto(site.url + answer.location);
  };

  // Opens the week and follows the first entry link that matches.
  async function openEntry(linkSelector) {
    await page.goto(cgi({ view: 'Week', ...march(3), ...shown() }));
    // The next page's load, not the history entry the week page rewrites as it is left.
    await Promise.all([page.waitForEvent('load'), page.locator(linkSelector).first().click()]);
  }
  const editForm = (linkSelector) => () => openEntry(linkSelector);
  // The links of the appointments at 9:00 (Shared) and 10:00 (Budget review).
  const appointmentAt = (slot) => `.week-day a[href*="view=Edit_Appointment"][href*="timeslot=${slot}&"]`;

  const errorPages = fs
    .readdirSync(path.join(repo, 'site'))
    .filter((name) => /^error\d+\.htm$/.test(name))
    .sort();

  const pages = [
    ['main page', () => visit(cgi({ view: 'Main' }))],
    ['day', () => visit(cgi({ view: 'Day', ...march(3), ...shown() }))],
    ['week', () => visit(cgi({ view: 'Week', ...march(3), ...shown() }))],
    ['month', () => visit(cgi({ view: 'Month', month: 'March', year: '1998', ...shown() }))],
    // Today stands out in its own colours.
    ['today', () => visit(cgi({ view: 'Day', year: 'Current', month: 'Current', day: 'Current', ...shown() }))],
    ['this week', () => visit(cgi({ view: 'Week', year: 'Current', month: 'Current', day: 'Current', ...shown() }))],
    ['this month', () => visit(cgi({ view: 'Month', month: 'Current', year: 'Current', ...shown() }))],
    ['selection', () => visit(cgi({ view: 'Edit_View', ...march(3), ...shown(), viewold: 'Week' }))],
    ['preferences', () => visit(cgi({ view: 'Edit_Preferences' }))],
    ['new appointment', () => visit(cgi({ view: 'Add_Appointment', ...march(4), timeslot: '36', duration: '4', ...formLists() }))],
    ['appointment change', () => editForm(appointmentAt(40))],
    ['new note', () => visit(cgi({ view: 'Add_Note', ...march(4), timeslot: 'None', ...formLists() }))],
    ['timed note change', () => editForm('.week-day .timelist a[href*="view=Edit_Note"]')],
    ['day note change', () => editForm('.week-day .reminders a[href*="view=Edit_Note"]')],
    ['daily entry', () => visit(cgi({ view: 'Add_Daily', ...march(4), duration: '1', ...formLists() }))],
    ['week after a save', () => afterAction(note(6, null, 'Saved note', String(alice)))],
    ['delete question', () => async () => {
      // Taking Bob off the shared appointment asks whether to delete it from his diary.
      await openEntry(appointmentAt(36));
      await page.uncheck(`input[name="useridlist"][value="${bob}"]`);
      await Promise.all([page.waitForURL(/-deletequery\.htm$/), page.click('button[value="Edit_Appointment"]')]);
    }],
    ['clash with free times', () => afterAction(appointment(3, 10, 'Clashing', `${alice},${bob}`))],
    ...errorPages.map((name) => [name, () => visit(`${site.url}/diary/${name}`)]),
    ['exception page', () => visit(`${site.url}/exception.html`)],
    ['subscribe', () => visit(`${site.url}/diary/orvo.cgi?view=Subscribe&userid=${alice}&useridlist=${alice}&groupidlist=0`)],
    ['401 page', () => async () => {
      // The server's own answer to a request without a login, shown as the browser shows it.
      const answer = await site.fetch('/');
      assert.equal(answer.status, 401);
      const body = await answer.text();
      await page.route(`${site.url}/please-log-in`, (route) =>
        route.fulfill({ status: 401, contentType: 'text/html; charset=utf-8', body }),
      );
      await page.goto(`${site.url}/please-log-in`);
    }],
  ];

  before(async () => {
    site = await startSite({
      users: [
        { logon: 'alice', name: 'Smith, Alice', password: 'alice-pass-1' },
        { logon: 'bob', name: 'Brown, Bob', password: 'bob-pass-22' },
      ],
      groups: [{ name: 'Sales', members: ['alice', 'bob'] }],
    });
    alice = site.userId('alice');
    bob = site.userId('bob');
    sales = site.groupId('Sales');
    for (const [as, params] of [
      ['alice', appointment(2, 9, 'Shared', `${alice},${bob}`)],
      ['bob', appointment(3, 10, 'Budget review', String(bob))],
      ['alice', note(3, 16, 'Call back', String(alice))],
      ['alice', note(3, null, 'Office closed', String(alice))],
      // Today's, for the main page's next seven days.
      ['alice', { ...appointment(3, 9, 'Stand-up today', String(alice)), ...today() }],
    ]) {
      const answer = await site.request(as, { userid: String(site.userId(as)), ...params });
      assert.doesNotMatch(answer.location, /error|exception/, JSON.stringify(params));
    }
    ({ page } = await site.login('alice'));
  });

  after(async () => {
    await site?.stop();
  });

  for (const [name, opener] of pages) {
    test(`${name}: no A or AA violation and a focus ring that stands out, at desktop and phone size`, async () => {
      await page.setViewportSize(sizes[0]);
      await opener()();
      await page.waitForLoadState();
      assert.ok(!(await page.content()).includes('***'), `a placeholder was left in ${page.url()}`);
      // What opens on a click (Delete's question) is checked too.
      await page.evaluate(() => document.querySelectorAll('details').forEach((details) => (details.open = true)));
      for (const size of sizes) {
        await page.setViewportSize(size);
        const found = await violations(page);
        assert.deepEqual(found, [], `${name} (${page.url()}) at ${size.name} size`);
        assert.deepEqual(await weakFocusRings(page), [], `focus rings of ${name} (${page.url()}) at ${size.name} size`);
      }
    });
  }
});
