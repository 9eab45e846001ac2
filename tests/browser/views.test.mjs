// The calendar views in a browser: a store with entries of several users and a group,
// seen on the day, week and month pages; stepping between days and weeks, the links
// between the views, and choosing whose diaries to show.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { startSite } from './lib/site.mjs';

// Monday 2 March 1998 to Sunday 8 March 1998.
const date = (day) => ({ year: '1998', month: 'March', day: String(day), yearold: '1998', monthold: 'March', dayold: String(day) });

function appointment(day, hours, durationHours, text, users, groups, view) {
  return {
    action: 'Add_Appointment', entrytype: '1', ...date(day),
    timehours: String(hours), timeminutes: '0',
    durationdays: '0', durationhours: String(durationHours), durationminutes: '30',
    startold: 'None', durationold: 'None', entryidold: 'None',
    useridlist: users, groupidlist: groups, useridlistold: '0', groupidlistold: '0',
    entry: text, viewold: 'Day', useridlistview: view, groupidlistview: '0',
  };
}

function dayNote(day, text, users, view) {
  return {
    action: 'Add_Note', entrytype: '3', ...date(day),
    entryidold: 'None', useridlist: users, groupidlist: '0', useridlistold: '0', groupidlistold: '0',
    entry: text, viewold: 'Day', useridlistview: view, groupidlistview: '0',
  };
}

describe('calendar views', () => {
  let site;
  let ids;

  before(async () => {
    const users = [
      { logon: 'alice', name: 'Smith, Alice', password: 'alice-pass-1' },
      { logon: 'bob', name: 'Brown, Bob', password: 'bob-pass-22' },
      { logon: 'carol', name: 'Jones, Carol', password: 'carol-pass-3' },
    ];
    // Users get ids in the order given, groups from -268435455 on.
    const [alice, bob, carol, sales] = ['1', '2', '3', '-268435455'];
    site = await startSite({
      users,
      groups: [{ name: 'Sales', members: ['alice'] }],
      entries: [
        { as: 'alice', params: appointment(3, 10, 1, 'Budget review', alice, '0', alice) },
        { as: 'bob', params: appointment(3, 14, 0, 'Dentist <visit>', bob, '0', bob) },
        { as: 'alice', params: appointment(5, 9, 1, 'Sales meeting', '0', sales, alice) },
        { as: 'carol', params: dayNote(3, 'Carol away', carol, carol) },
      ],
    });
    ids = { alice: site.userId('alice'), bob: site.userId('bob'), carol: site.userId('carol'), sales: site.groupId('Sales') };
    assert.deepEqual([String(ids.alice), String(ids.bob), String(ids.carol), String(ids.sales)], [alice, bob, carol, sales]);
  });

  after(async () => {
    await site?.stop();
  });

  const text = (page, selector) => page.locator(selector).innerText();

  async function open(page, query) {
    await page.goto(`${site.url}/diary/orvo.cgi?${query}`);
    await page.waitForLoadState();
    assert.ok(!(await page.content()).includes('***'), `a placeholder was left in ${page.url()}`);
  }

  // Waits for the next page's load event: the pages rewrite their history entry as they
  // are left, which a wait for "a navigation" can take for the page change itself.
  async function follow(page, locator) {
    await Promise.all([page.waitForEvent('load'), locator.click()]);
    assert.ok(!(await page.content()).includes('***'), `a placeholder was left in ${page.url()}`);
  }

  test('the day page shows the entries of the viewed diaries and steps between days', async () => {
    const { page } = await site.login('alice');
    await open(page, `view=Day&userid=${ids.alice}&year=1998&month=March&day=3`);
    assert.match(page.url(), new RegExp(`/diary/${ids.alice}/p/[0-9a-f]{24}-day\\.htm$`));
    assert.equal(await text(page, 'h1'), 'Tuesday 3 March 1998');
    assert.equal(await text(page, '.shown .names'), 'Alice Smith');
    const list = await text(page, '.timelist');
    assert.match(list, /10:00 - 11:30\s*Alice Smith: Budget review/);
    assert.ok(!list.includes('Dentist'), 'another user\'s entry is shown');
    assert.equal(await page.locator('.reminders').isVisible(), false);

    await follow(page, page.locator('.period a[rel="next"]'));
    assert.equal(await text(page, 'h1'), 'Wednesday 4 March 1998');
    assert.equal(await page.locator('.timelist').innerText(), '');
    await follow(page, page.locator('.period a[rel="next"]'));
    // The group's meeting reaches Alice through her membership of Sales.
    assert.equal(await text(page, 'h1'), 'Thursday 5 March 1998');
    assert.match(await text(page, '.timelist'), /09:00 - 10:30\s*Sales: Sales meeting/);
    for (let i = 0; i < 3; i++) await follow(page, page.locator('.period a[rel="prev"]'));
    assert.equal(await text(page, 'h1'), 'Monday 2 March 1998');

    // The add links open the forms for the shown day, returning to the day.
    await follow(page, page.locator('.actions a', { hasText: 'New appointment' }));
    assert.match(page.url(), new RegExp(`/diary/${ids.alice}/p/[0-9a-f]{24}-appointment\\.htm$`));
    assert.equal(await page.locator('input[name="day"]').inputValue(), '2');
    assert.equal(await page.locator('input[name="viewold"]').inputValue(), 'Day');
    await page.goBack();
    await follow(page, page.locator('.actions a', { hasText: 'New note' }));
    assert.match(page.url(), new RegExp(`/diary/${ids.alice}/p/[0-9a-f]{24}-note\\.htm$`));
    assert.equal(await page.locator('input[name="day"]').inputValue(), '2');
  });

  test('the week page shows each day in its column and links to days, weeks and the month', async () => {
    const { page } = await site.login('alice');
    const lists = `useridlist=${ids.alice},${ids.bob}&groupidlist=${ids.sales}`;
    await open(page, `view=Day&userid=${ids.alice}&year=1998&month=March&day=3&${lists}`);
    await follow(page, page.locator('.topbar nav a', { hasText: 'Week' }));
    assert.match(page.url(), new RegExp(`/diary/${ids.alice}/p/[0-9a-f]{24}-week\\.htm$`));
    assert.equal(await text(page, 'h1'), '2 - 8 March 1998');
    assert.equal(await text(page, '.shown .names'), 'Alice Smith / Bob Brown / Sales');

    const column = (n) => page.locator('.week-day').nth(n - 1);
    assert.equal(await page.locator('.week-day').count(), 7);
    const tuesday = await column(2).innerText();
    assert.match(tuesday, /Tuesday 3 March/);
    assert.match(tuesday, /Budget review/);
    // Stored texts are shown as text, never as markup.
    assert.match(tuesday, /Dentist <visit>/);
    assert.match(await column(4).innerText(), /Sales meeting/);
    assert.ok(!(await column(1).innerText()).includes('Budget review'));

    // An entry leads to its edit form, which returns to the week.
    await follow(page, column(2).locator('.timelist a', { hasText: 'Alice Smith' }));
    assert.match(page.url(), new RegExp(`/diary/${ids.alice}/p/[0-9a-f]{24}-appointment\\.htm$`));
    assert.equal(await page.locator('textarea[name="entry"]').inputValue(), 'Budget review');
    assert.equal(await page.locator('input[name="viewold"]').inputValue(), 'Week');
    await page.goBack();

    await follow(page, page.locator('.period a[rel="next"]'));
    assert.equal(await text(page, 'h1'), '9 - 15 March 1998');
    await follow(page, page.locator('.period a[rel="prev"]'));
    await follow(page, page.locator('.period a[rel="prev"]'));
    assert.equal(await text(page, 'h1'), '23 February - 1 March 1998');
    // This week's end lies in March: the month link at the foot follows the week's Sunday.
    assert.equal(await text(page, '.period-foot a:not([rel])'), 'March 1998');
    await follow(page, page.locator('.period a[rel="next"]'));

    // A day heading opens its day with the same diaries.
    await follow(page, column(4).locator('h2 a'));
    assert.equal(await text(page, 'h1'), 'Thursday 5 March 1998');
    assert.equal(await text(page, '.shown .names'), 'Alice Smith / Bob Brown / Sales');

    // The day's month link opens the month page of that month.
    await follow(page, page.locator('.topbar nav a', { hasText: 'March 1998' }));
    assert.match(page.url(), new RegExp(`/diary/${ids.alice}/p/[0-9a-f]{24}-month\\.htm$`));
    assert.match(await page.content(), /March/);
    assert.match(await page.content(), /1998/);

    // The arrows step a month, across the year's end; the same month a year away is below.
    await follow(page, page.locator('.period a', { hasText: 'February 1998' }));
    assert.equal(await text(page, 'h1'), 'February 1998');
    await follow(page, page.locator('.period a', { hasText: 'January 1998' }));
    await follow(page, page.locator('.period a', { hasText: 'December 1997' }));
    assert.equal(await text(page, 'h1'), 'December 1997');
    await follow(page, page.locator('.period a', { hasText: 'January 1998' }));
    assert.equal(await text(page, 'h1'), 'January 1998');
    await follow(page, page.locator('.year-steps a', { hasText: 'January 1999' }));
    assert.equal(await text(page, 'h1'), 'January 1999');
  });

  test('the keyboard reaches the diary at once, with a ring that stands out', async () => {
    const { page } = await site.login('alice');
    for (const view of ['Day', 'Week', 'Month']) {
      await open(page, `view=${view}&userid=${ids.alice}&year=1998&month=March&day=3`);
      await page.keyboard.press('Tab');
      const skip = page.locator('a.skip-link');
      assert.equal(await skip.evaluate((link) => link === document.activeElement), true, view);
      assert.equal(await skip.innerText(), 'Skip to the diary');
      const ring = await skip.evaluate((link) => getComputedStyle(link));
      assert.equal(ring.outlineStyle, 'solid');
      assert.equal(ring.outlineWidth, '3px');
      await page.keyboard.press('Enter');
      // The page's address reaches the test a moment after the jump.
      await page.waitForURL(/#diary$/);
    }
  });

  test('choosing other diaries changes what the day and week pages show', async () => {
    const { page } = await site.login('alice');
    await open(page, `view=Day&userid=${ids.alice}&year=1998&month=March&day=3`);
    assert.equal(await text(page, '.shown .names'), 'Alice Smith');

    await follow(page, page.locator('.shown a.choose'));
    assert.match(page.url(), new RegExp(`/diary/${ids.alice}/p/[0-9a-f]{24}-view\\.htm$`));
    // Each diary is ticked on its own: ticking others keeps Alice until she is unticked.
    const person = (id) => page.locator(`input[type="checkbox"][name="useridlist"][value="${id}"]`);
    assert.ok(await person(ids.alice).isChecked());
    await person(ids.bob).check();
    await person(ids.carol).check();
    assert.ok(await person(ids.alice).isChecked());
    await person(ids.alice).uncheck();
    assert.equal(await page.locator('input[name="groupidlist"]:checked').count(), 0);
    await follow(page, page.locator('input[type="submit"]'));

    assert.match(page.url(), new RegExp(`/diary/${ids.alice}/p/[0-9a-f]{24}-day\\.htm$`));
    assert.equal(await text(page, 'h1'), 'Tuesday 3 March 1998');
    assert.equal(await text(page, '.shown .names'), 'Bob Brown / Carol Jones');
    const list = await text(page, '.timelist');
    assert.match(list, /14:00 - 14:30\s*Bob Brown: Dentist <visit>/);
    assert.ok(!list.includes('Budget review'), 'a diary no longer chosen is still shown');
    assert.match(await text(page, '.reminders'), /Reminders:\s*Carol Jones: Carol away/);

    // The choice travels on: the week shows the same diaries.
    await follow(page, page.locator('.topbar nav a', { hasText: 'Week' }));
    assert.equal(await text(page, '.shown .names'), 'Bob Brown / Carol Jones');
    const tuesday = await page.locator('.week-day').nth(1).innerText();
    assert.match(tuesday, /Carol away/);
    assert.match(tuesday, /Dentist/);
    assert.ok(!tuesday.includes('Budget review'));
  });

  test('today stands out on the day and week pages', async () => {
    const { page } = await site.login('bob');
    await open(page, `view=Day&userid=${ids.bob}&year=Current&month=Current&day=Current`);
    assert.equal(await page.locator('.period').getAttribute('data-colour'), '#FF9898');
    await open(page, `view=Day&userid=${ids.bob}&year=1998&month=March&day=3`);
    assert.equal(await page.locator('.period').getAttribute('data-colour'), '#E7E7E7');

    await open(page, `view=Week&userid=${ids.bob}&year=Current&month=Current&day=Current`);
    const today = (new Date().getDay() + 6) % 7;
    const colours = await page.locator('.week-day').evaluateAll((days) => days.map((d) => d.dataset.colour));
    assert.deepEqual(colours, colours.map((_, i) => (i === today ? '#FF9898' : '#E7E7E7')));
  });
});
