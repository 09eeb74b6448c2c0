// The variables panel as a student uses it: snapshots at pauses, huge arrays, the condition row,
// value cells, the divider and visibility, the call stack of a recursion, changed values, and the
// trace table with its CSV export.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { ROOT, openPage, setCode, waitStatus, useBrowser } = require('./harness.js');

const env = useBrowser();

const lines = (...body) => [...body, ''].join('\n');

/** The built rows of the variables table: [name, value] pairs, spacers left out. */
const tableRows = (page) => page.$$eval('#variables-body tr:not(.variables-spacer)',
  (rows) => rows.map((tr) => [...tr.cells].map((td) => td.textContent)));
const changedRows = (page) => page.$$eval('#variables-body tr.value-changed', (rows) => rows.map((tr) => tr.cells[0].textContent));
const toggleBreakpoint = (page, line) => page.locator('#code-lines .gutter-row').nth(line).click();
/** One step into, waiting for the pause on a one-based line. */
async function stepTo(page, line) {
  await page.click('#step-into');
  await waitStatus(page, `Παύση στη γραμμή ${line}`);
}

const SNAPSHOT = lines(
  'ΠΡΟΓΡΑΜΜΑ Στιγμιότυπο',        // 1
  'ΜΕΤΑΒΛΗΤΕΣ',                    // 2
  '  ΑΚΕΡΑΙΕΣ: χ, Α[3], Β[2, 3]',  // 3
  '  ΠΡΑΓΜΑΤΙΚΕΣ: ρ',              // 4
  'ΑΡΧΗ',                          // 5
  '  Α[2] <- 5',                   // 6
  '  Β[1, 2] <- 7',                // 7
  '  ρ <- 0.1 + 0.2',              // 8
  '  ΓΡΑΨΕ ρ',                     // 9
  'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ');           // 10

test('a paused snapshot: empty scalar, arrays in row order, a real in full, changed values marked', async () => {
  const page = await openPage(env.browser, env.server.url);
  assert.equal(await page.textContent('#variables-title'), 'Μεταβλητές');
  assert.deepEqual(await tableRows(page), []);
  await page.selectOption('#decimals', '2');
  await setCode(page, SNAPSHOT);
  await stepTo(page, 1);
  assert.equal(await page.textContent('#variables-title'), 'Στιγμιότυπο');
  await stepTo(page, 6);
  assert.deepEqual(await changedRows(page), []);
  await stepTo(page, 7);
  assert.deepEqual(await changedRows(page), ['Α[2]']);
  assert.match(await page.getAttribute('#variables-body tr.value-changed td', 'title'), /άλλαξε/);
  await stepTo(page, 8);
  assert.deepEqual(await changedRows(page), ['Β[1,2]']);
  await stepTo(page, 9);
  assert.deepEqual(await tableRows(page), [
    ['χ', ''], ['Α[1]', ''], ['Α[2]', '5'], ['Α[3]', ''],
    ['Β[1,1]', ''], ['Β[1,2]', '7'], ['Β[1,3]', ''], ['Β[2,1]', ''], ['Β[2,2]', ''], ['Β[2,3]', ''],
    ['ρ', '0.30000000000000004'],
  ]);
  assert.deepEqual(await changedRows(page), ['ρ']);
  // A step that changes nothing marks nothing.
  await stepTo(page, 10);
  assert.deepEqual(await changedRows(page), []);

  // Value cells: tooltip, accessible name, focus order; a click shows the whole value, an empty
  // cell shows nothing.
  const real = page.locator('#variables-body td.value-cell', { hasText: '0.30000000000000004' });
  assert.equal(await real.getAttribute('title'), '0.30000000000000004');
  assert.equal(await real.getAttribute('aria-label'), '0.30000000000000004');
  assert.equal(await real.getAttribute('tabindex'), '0');
  const dialogs = [];
  page.on('dialog', (dialog) => { dialogs.push(dialog.message()); dialog.dismiss(); });
  await page.locator('#variables-body td.value-cell').first().click();
  await real.click();
  await page.waitForTimeout(100);
  assert.deepEqual(dialogs, ['0.30000000000000004']);
  await page.context().close();
});

test('a Ψευδογλώσσα array of 2147483647 positions scrolls to its millionth row building only the visible rows', async () => {
  const page = await openPage(env.browser, env.server.url);
  await page.click('#pseudo');
  await setCode(page, lines('Αλγόριθμος Μεγάλος', 'Α[1000000] ← 7', 'Β[2, 2] ← 1', 'Εκτύπωσε Α[1000000]', 'Τέλος'));
  await toggleBreakpoint(page, 3);
  await page.click('#run');
  await waitStatus(page, 'Παύση στη γραμμή 4');
  // Α lists 2147483647 positions; the two-dimensional Β (beyond 2^53 − 1 rows) is not listed.
  const names = (await tableRows(page)).map(([name]) => name);
  assert.equal(names[0], 'Α[1]');
  assert.ok(!names.some((n) => n.startsWith('Β')));
  const first = await page.evaluate(() => {
    const scroll = document.getElementById('variables-scroll');
    return scroll.scrollHeight;
  });
  assert.ok(first > 27 * 1000000, `scroll height ${first}`);
  const index = names.indexOf('Α[1]') + 999999;
  await page.evaluate((top) => {
    const scroll = document.getElementById('variables-scroll');
    scroll.scrollTop = top;
  }, index * 27);
  await page.waitForFunction(() => [...document.querySelectorAll('#variables-body td')].some((td) => td.textContent === 'Α[1000000]'));
  const rows = await tableRows(page);
  assert.ok(rows.length <= 40, `${rows.length} rows built`);
  assert.deepEqual(rows.find(([name]) => name === 'Α[1000000]'), ['Α[1000000]', '7']);
  await page.context().close();
});

test('the condition shows at the pause after it is evaluated and is blank at the next', async () => {
  const page = await openPage(env.browser, env.server.url);
  await setCode(page, lines('ΠΡΟΓΡΑΜΜΑ Συνθήκη', 'ΜΕΤΑΒΛΗΤΕΣ', '  ΑΚΕΡΑΙΕΣ: ι, σ', 'ΑΡΧΗ', '  σ <- 0',
    '  ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ 2', '    σ <- σ + ι', '  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ', 'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ'));
  await stepTo(page, 1);
  await stepTo(page, 5);
  await stepTo(page, 6);
  assert.equal(await page.textContent('#condition-value'), '');
  await stepTo(page, 7);
  assert.equal(await page.textContent('#condition-value'), 'ΑΛΗΘΗΣ');
  await stepTo(page, 8);
  assert.equal(await page.textContent('#condition-value'), '');
  await page.context().close();
});

test('the divider stops at 175 and 580 px; width and visibility are remembered', async () => {
  const page = await openPage(env.browser, env.server.url);
  const width = () => page.evaluate(() => Math.round(document.getElementById('variables-panel').getBoundingClientRect().width));
  assert.equal(await width(), 270);
  const box = await page.locator('#variables-divider').boundingBox();
  await page.mouse.move(box.x + 5, box.y + box.height / 2);
  await page.mouse.down();
  await page.mouse.move(5, box.y + box.height / 2, { steps: 4 });
  assert.equal(await width(), 580);
  await page.mouse.move(1355, box.y + box.height / 2, { steps: 4 });
  assert.equal(await width(), 175);
  await page.mouse.move(1000, box.y + box.height / 2, { steps: 2 });
  await page.mouse.up();
  const dragged = await width();
  assert.ok(dragged > 175 && dragged < 580, String(dragged));
  // Keys change the width without saving it.
  await page.focus('#variables-divider');
  await page.keyboard.press('ArrowLeft');
  assert.equal(await width(), dragged + 20);
  await page.click('#variables-hide');
  assert.equal(await page.getAttribute('#variables-toggle', 'aria-pressed'), 'false');
  assert.ok(await page.locator('#variables-panel').isHidden());
  assert.ok(await page.locator('#variables-divider').isHidden());

  await page.reload();
  await page.waitForFunction(() => document.getElementById('position')?.textContent !== '');
  assert.ok(await page.locator('#variables-panel').isHidden());
  await page.click('#variables-toggle');
  assert.equal(await page.getAttribute('#variables-toggle', 'aria-pressed'), 'true');
  assert.equal(await width(), dragged);
  await page.context().close();
});

const RECURSION = lines(
  'ΠΡΟΓΡΑΜΜΑ Αναδρομή',           // 1
  'ΜΕΤΑΒΛΗΤΕΣ',                    // 2
  '  ΑΚΕΡΑΙΕΣ: x',                 // 3
  'ΑΡΧΗ',                          // 4
  '  x <- Π(3)',                   // 5
  '  ΓΡΑΨΕ x',                     // 6
  'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ',            // 7
  'ΣΥΝΑΡΤΗΣΗ Π(ν): ΑΚΕΡΑΙΑ',       // 8
  'ΜΕΤΑΒΛΗΤΕΣ',                    // 9
  '  ΑΚΕΡΑΙΕΣ: ν',                 // 10
  'ΑΡΧΗ',                          // 11
  '  ΑΝ ν <= 1 ΤΟΤΕ',              // 12
  '    Π <- 1',                    // 13
  '  ΑΛΛΙΩΣ',                      // 14
  '    Π <- ν * Π(ν - 1)',         // 15
  '  ΤΕΛΟΣ_ΑΝ',                    // 16
  'ΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ');             // 17

test('the call stack of a recursive function three calls deep shows each call with its own parameter', async () => {
  const page = await openPage(env.browser, env.server.url);
  await setCode(page, RECURSION);
  await toggleBreakpoint(page, 12);
  await page.click('#run');
  await waitStatus(page, 'Παύση στη γραμμή 13');
  const frames = () => page.$$eval('#call-stack-list button', (b) => b.map((x) => [x.textContent, x.getAttribute('aria-current')]));
  assert.deepEqual(await frames(), [
    ['Αναδρομή · γρ. 5', 'false'], ['Π · γρ. 15', 'false'], ['Π · γρ. 15', 'false'], ['Π · γρ. 13', 'true'],
  ]);
  assert.deepEqual(await tableRows(page), [['ν', '1']]);
  for (const [index, title, rows] of [[1, 'Π', [['ν', '3']]], [2, 'Π', [['ν', '2']]], [0, 'Αναδρομή', [['x', '']]], [3, 'Π', [['ν', '1']]]]) {
    await page.locator('#call-stack-list button').nth(index).click();
    await page.waitForFunction((i) => document.querySelectorAll('#call-stack-list button')[i].getAttribute('aria-current') === 'true', index);
    assert.equal(await page.textContent('#variables-title'), title);
    assert.deepEqual(await tableRows(page), rows, `frame ${index}`);
  }
  // Back in the main program the stack has one activation and is not shown.
  await toggleBreakpoint(page, 12);
  await toggleBreakpoint(page, 5);
  await page.click('#run');
  await waitStatus(page, 'Παύση στη γραμμή 6');
  assert.ok(await page.locator('#call-stack').isHidden());
  assert.deepEqual(await tableRows(page), [['x', '6']]);
  await page.context().close();
});

const LOOP = lines(
    'ΠΡΟΓΡΑΜΜΑ Ίχνος',            // 1
    'ΜΕΤΑΒΛΗΤΕΣ',                  // 2
    '  ΑΚΕΡΑΙΕΣ: ι, σ, Α[3]',      // 3
    'ΑΡΧΗ',                        // 4
    '  σ <- 0',                    // 5
    '  ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ 2',       // 6
    '    σ <- σ + ι',              // 7
    '    Α[ι] <- σ',               // 8
    '  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ',          // 9
    '  ΑΝ σ > 2 ΤΟΤΕ',             // 10
    "    ΓΡΑΨΕ 'σ =', σ",          // 11
    '  ΤΕΛΟΣ_ΑΝ',                  // 12
    'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ');         // 13

test('the trace table of a small loop matches the hand-drawn table; its CSV is the terminal runner\'s', async () => {
  const page = await openPage(env.browser, env.server.url);
  await setCode(page, LOOP);
  await page.click('#trace-toggle');
  assert.equal(await page.getAttribute('#trace-toggle', 'aria-pressed'), 'true');
  assert.match(await page.getAttribute('#trace-toggle', 'title'), /Πίνακας τιμών/);
  await page.click('#run');
  await waitStatus(page, 'Ολοκληρώθηκε');
  await page.waitForFunction(() => document.getElementById('trace-note').textContent === '10 γραμμές');
  const table = await page.evaluate(() => ({
    headers: [...document.querySelectorAll('.trace-table th')].map((th) => th.textContent),
    rows: [...document.querySelectorAll('#trace-body tr:not(.variables-spacer)')]
      .map((tr) => [...tr.cells].map((td) => td.textContent)),
  }));
  assert.deepEqual(table.headers, ['Γραμμή', 'ι', 'σ', 'Α[1]', 'Α[2]', 'Συνθήκη', 'Έξοδος']);
  assert.deepEqual(table.rows, [
    ['5', '', '0', '', '', '', ''],
    ['6', '1', '', '', '', 'ΑΛΗΘΗΣ', ''],
    ['7', '', '1', '', '', '', ''],
    ['8', '', '', '1', '', '', ''],
    ['6', '2', '', '', '', 'ΑΛΗΘΗΣ', ''],
    ['7', '', '3', '', '', '', ''],
    ['8', '', '', '', '3', '', ''],
    ['6', '3', '', '', '', 'ΨΕΥΔΗΣ', ''],
    ['10', '', '', '', '', 'ΑΛΗΘΗΣ', ''],
    ['11', '', '', '', '', '', 'σ =3'],
  ]);
  const download = page.waitForEvent('download');
  await page.click('#trace-export');
  const file = await (await download).path();
  const bytes = fs.readFileSync(file);
  assert.deepEqual([...bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf]);
  assert.equal(bytes.subarray(3).toString('utf8'),
    'Γραμμή,ι,σ,Α[1],Α[2],Συνθήκη,Έξοδος\r\n5,,0,,,,\r\n6,1,,,,ΑΛΗΘΗΣ,\r\n7,,1,,,,\r\n8,,,1,,,\r\n'
    + '6,2,,,,ΑΛΗΘΗΣ,\r\n7,,3,,,,\r\n8,,,,3,,\r\n6,3,,,,ΨΕΥΔΗΣ,\r\n10,,,,,ΑΛΗΘΗΣ,\r\n11,,,,,,σ =3\r\n');
  // kyrtavo-run --trace writes the same bytes.
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kuv-trace-'));
  fs.writeFileSync(path.join(dir, 'loop.kuv'), LOOP);
  const runner = process.env.KUV_RUN || path.join(ROOT, 'build', 'release', 'kyrtavo-run');
  execFileSync(runner, ['--trace', path.join(dir, 'loop.csv'), path.join(dir, 'loop.kuv')]);
  assert.deepEqual(fs.readFileSync(path.join(dir, 'loop.csv')), bytes);
  fs.rmSync(dir, { recursive: true });
  await page.context().close();
});

test('an endless loop stops its trace at 10,000 rows with a note while the run goes on', async () => {
  const page = await openPage(env.browser, env.server.url);
  await setCode(page, lines('ΠΡΟΓΡΑΜΜΑ Ατέρμονο', 'ΜΕΤΑΒΛΗΤΕΣ', '  ΑΚΕΡΑΙΕΣ: ι', 'ΑΡΧΗ', '  ι <- 0',
    '  ΟΣΟ ι >= 0 ΕΠΑΝΑΛΑΒΕ', '    ι <- ι + 1', '  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ', 'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ'));
  await page.click('#trace-toggle');
  await page.click('#run');
  await page.waitForFunction(() => /10\.000 γραμμές/.test(document.getElementById('trace-note').textContent), null, { timeout: 20000 });
  assert.equal(await page.textContent('#status'), 'Εκτέλεση…');
  await page.click('#stop');
  await page.context().close();
});
