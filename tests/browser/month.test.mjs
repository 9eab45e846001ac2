// The month page in a browser: each day cell lists the first entries of the shown
// diaries and how many more there are, at desktop and at phone size, and its links
// lead to an entry's form and to the day.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { startSite } from './lib/site.mjs';

// An entry of Tuesday 3 March 1998 for the given users, posted as the forms post it.
function entry(fields, text, users) {
  return {
    year: '1998', month: 'March', day: '3', yearold: '1998', monthold: 'March', dayold: '3',
    entryidold: 'None', useridlist: users, groupidlist: '0', useridlistold: '0', groupidlistold: '0',
    entry: text, viewold: 'Day', useridlistview: users, groupidlistview: '0', ...fields,
  };
}

const appointment = (hours, text, users) => entry({
  action: 'Add_Appointment', entrytype: '1', timehours: String(hours), timeminutes: '0',
  durationdays: '0', durationhours: '1', durationminutes: '0', startold: 'None', durationold: 'None',
}, text, users);
const timedNote = (hours, text, users) => entry({
  action: 'Add_Note', entrytype: '2', timehours: String(hours), timeminutes: '15', startold: 'None',
}, text, users);
const dayNote = (text, users) => entry({ action: 'Add_Note', entrytype: '3' }, text, users);

describe('month page entries', () => {
  let site;
  let alice;
  let bob;

  before(async () => {
    site = await startSite({
      users: [
        { logon: 'alice', name: 'Smith, Alice', password: 'alice-pass-1' },
        { logon: 'bob', name: 'Brown, Bob', password: 'bob-pass-22' },
      ],
      entries: [
        { as: 'alice', params: appointment(9, 'Team meeting', '1,2') },
        { as: 'alice', params: appointment(11, 'Budget review with the finance department', '1') },
        { as: 'bob', params: appointment(14, 'Dentist <visit>', '2') },
        { as: 'bob', params: timedNote(8, 'Call the bank', '2') },
        { as: 'alice', params: dayNote('Office closed early', '1') },
      ],
    });
    [alice, bob] = [site.userId('alice'), site.userId('bob')];
  });

  after(async () => {
    await site?.stop();
  });

  async function openMonth(page, users) {
    await page.goto(`${site.url}/diary/orvo.cgi?view=Month&userid=${alice}&year=1998&month=March&useridlist=${users}&groupidlist=0`);
    await page.waitForLoadState();
    assert.ok(!(await page.content()).includes('***'), 'a placeholder was left');
  }

  const cellOf = (page, day) => page.locator('td', { has: page.locator(`input.day[value="${day}"]`) });
  const items = (cell) =>
    cell.locator('.day-entries li').evaluateAll((lis) => lis.map((li) => li.textContent.replace(/\s+/g, ' ').trim()));

  // Nothing sticks out of the page, and each cell's entries stay inside their cell.
  async function assertNoOverflow(page, label) {
    const overflow = await page.evaluate(() => {
      const problems = [];
      if (document.documentElement.scrollWidth > window.innerWidth) {
        problems.push(`page ${document.documentElement.scrollWidth} > ${window.innerWidth}`);
      }
      for (const list of document.querySelectorAll('.month-grid .day-entries')) {
        const cell = list.closest('td').getBoundingClientRect();
        for (const item of list.querySelectorAll('li')) {
          const box = item.getBoundingClientRect();
          if (box.left < cell.left - 0.5 || box.right > cell.right + 0.5 || box.bottom > cell.bottom + 0.5) {
            problems.push(`"${item.textContent}" leaves its cell`);
          }
          // A text wider than its line must be cut, not drawn over the next cell.
          const clipped = getComputedStyle(item).overflowX !== 'visible';
          if (!clipped && item.scrollWidth > item.clientWidth) problems.push(`"${item.textContent}" spills over`);
        }
      }
      return problems;
    });
    assert.deepEqual(overflow, [], label);
  }

  for (const [size, viewport] of [['desktop', { width: 1280, height: 800 }], ['phone', { width: 360, height: 740 }]]) {
    test(`day cells list the first entries and fit at ${size} size`, async () => {
      const { page } = await site.login('alice');
      await page.setViewportSize(viewport);
      await openMonth(page, `${alice},${bob}`);

      // The day note first, then by time; the meeting both diaries hold counts once.
      // With two diaries shown, each entry says whose it is.
      const tuesday = cellOf(page, 3);
      assert.deepEqual(await items(tuesday), [
        'Alice: Office closed early', '08:15 Bob: Call the bank', '09:00 Alice, Bob: Team meeting', '+2 more on 3 March',
      ]);
      for (const item of await tuesday.locator('.day-entries li').all()) assert.ok(await item.isVisible());
      assert.deepEqual(await items(cellOf(page, 4)), []);
      await assertNoOverflow(page, size);

      // Alice's diary alone: her entries, a long text cut after a whole word, a stored
      // text shown as text.
      await openMonth(page, `${alice}`);
      assert.deepEqual(await items(cellOf(page, 3)), [
        'Office closed early', '09:00 Team meeting', '11:00 Budget review with the…',
      ]);
      await assertNoOverflow(page, `${size}, one diary`);
      await openMonth(page, `${bob}`);
      assert.deepEqual(await items(cellOf(page, 3)), ['08:15 Call the bank', '09:00 Team meeting', '14:00 Dentist <visit>']);
      await assertNoOverflow(page, `${size}, the other diary`);
    });
  }

  test('an entry opens its form, and "+n more" opens the day with the same diaries', async () => {
    const { page } = await site.login('alice');
    await openMonth(page, `${alice},${bob}`);
    // The signed-in user is named as everywhere else: first name first.
    assert.equal(await page.locator('.signed-in').innerText(), 'Alice Smith');
    const tuesday = cellOf(page, 3);

    await Promise.all([page.waitForURL(/-appointment\.htm$/), tuesday.locator('a', { hasText: 'Team meeting' }).click()]);
    assert.equal(await page.locator('textarea[name="entry"]').inputValue(), 'Team meeting');
    assert.equal(await page.locator('input[name="viewold"]').inputValue(), 'Day');
    await page.goBack();

    await Promise.all([page.waitForURL(/-day\.htm$/), tuesday.locator('.more a').click()]);
    assert.equal(await page.locator('h1').innerText(), 'Tuesday 3 March 1998');
    const list = await page.locator('.timelist').innerText();
    for (const text of ['Budget review', 'Dentist <visit>', 'Call the bank']) assert.match(list, new RegExp(text));
  });
});
