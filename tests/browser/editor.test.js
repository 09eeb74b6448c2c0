// The editor as a student uses it: colours, line numbers with wrap marks, breakpoints in the
// gutter, keywords spelled as they are typed or pasted, operator symbols, completion and
// formatting.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { openPage, setCode, waitStatus, useBrowser } = require('./harness.js');

const env = useBrowser();

/** Opens a file through the chooser of «Άνοιγμα αρχείου», as a student picks one. */
async function openFile(page, name, content) {
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#open')]);
  await chooser.setFiles({ name, mimeType: 'text/plain', buffer: Buffer.from(content) });
}

/** The highlight layer's pieces of one class, in order. */
const pieces = (page, cls) => page.locator(`#code-highlight .${cls}`).allTextContents();

const code = (page) => page.inputValue('#code');

test('colours: keywords in any case and accent, literals with doubled quotes, comments per mode', async () => {
  const page = await openPage(env.browser, env.server.url);
  // An opened file is shown as it is: nothing is respelled.
  await openFile(page, 'x.kuv', [
    'πρόγραμμα Χρώματα',
    "γράψε Γράψε ΓΡΑΨΕ ΓΡΑΨΕ_1 'it''s' \"a<b>&\" 'ανοιχτό",
    'x <- 7 div 2 mod 3 ! σχόλιο ΑΝ',
    '// σχόλιο',
  ].join('\n'));
  await waitStatus(page, 'Άνοιξε: x.kuv');
  assert.deepEqual(await pieces(page, 'syn-keyword'), ['πρόγραμμα', 'γράψε', 'Γράψε', 'ΓΡΑΨΕ', 'div', 'mod']);
  assert.deepEqual(await pieces(page, 'syn-string'), ["'it''s'", '"a<b>&"', "'ανοιχτό"]);
  assert.deepEqual(await pieces(page, 'syn-comment'), ['! σχόλιο ΑΝ']);
  // The layer holds exactly the field's text, and one line end more.
  assert.equal(await page.textContent('#code-highlight'), (await code(page)) + '\n');

  // In Ψευδογλώσσα "//" opens a comment too; «Αλγόριθμος» is a word of that language.
  await page.click('#pseudo');
  await openFile(page, 'y.psg', 'Αλγόριθμος Α\nx ← 1 // σχόλιο ΑΝ\nΤέλος Α');
  await waitStatus(page, 'Άνοιξε: y.psg');
  assert.deepEqual(await pieces(page, 'syn-comment'), ['// σχόλιο ΑΝ']);
  assert.deepEqual(await pieces(page, 'syn-keyword'), ['Αλγόριθμος', 'Τέλος']);
  assert.deepEqual(page.kuvErrors, undefined);
  await page.context().close();
});

/** Per gutter row: its number and how many "&" marks follow it. */
const gutterRows = (page, id) => page.$$eval(`#${id} .gutter-row`, (rows) => rows.map((row) => ({
  number: row.querySelector('.gutter-visual-line:not(.gutter-continuation)').textContent,
  marks: row.querySelectorAll('.gutter-continuation').length,
})));

test('line numbers: one row per line, "&" per wrapped row, aligned with the text, again after a resize', async () => {
  const page = await openPage(env.browser, env.server.url);
  assert.deepEqual(await gutterRows(page, 'code-lines'), [{ number: '1', marks: 0 }]);
  // A line two and a half field widths long wraps onto three rows.
  const perRow = await page.evaluate(() => {
    const field = document.getElementById('code');
    const style = getComputedStyle(field);
    return (field.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight)) / 9.6;
  });
  const long = 'α'.repeat(Math.round(perRow * 2.5));
  await setCode(page, `${long}\nΓΡΑΨΕ 1\n`);
  await page.waitForTimeout(100);
  assert.deepEqual(await gutterRows(page, 'code-lines'),
    [{ number: '1', marks: 2 }, { number: '2', marks: 0 }, { number: '3', marks: 0 }]);
  // Line 2's number stands on the same visual row as its text, after the three rows of line 1.
  const numberBox = await page.locator('#code-lines .gutter-row').nth(1).locator('.gutter-visual-line').boundingBox();
  const textBox = await page.locator('#code-highlight .syn-keyword').first().boundingBox();
  const firstBox = await page.locator('#code-lines .gutter-row').first().boundingBox();
  assert.ok(Math.abs(numberBox.y - (firstBox.y + 3 * 28)) < 1, `${numberBox.y} ${firstBox.y}`);
  assert.ok(Math.abs((numberBox.y + 14) - (textBox.y + textBox.height / 2)) < 4, `${numberBox.y} ${textBox.y}`);

  // Narrower: the same line takes more rows, and the marks follow.
  await page.setViewportSize({ width: 900, height: 900 });
  const narrowPerRow = await page.evaluate(() => {
    const field = document.getElementById('code');
    const style = getComputedStyle(field);
    return (field.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight)) / 9.6;
  });
  const expected = Math.ceil(long.length / Math.floor(narrowPerRow)) - 1;
  assert.ok(expected > 2);
  await page.waitForFunction((n) => document.querySelectorAll('#code-lines .gutter-row')[0]
    .querySelectorAll('.gutter-continuation').length === n, expected);
  assert.deepEqual(page.kuvErrors, undefined);
  await page.context().close();
});

test('breakpoints: toggled by click and by keyboard, with their tooltips', async () => {
  const page = await openPage(env.browser, env.server.url);
  await setCode(page, 'ΠΡΟΓΡΑΜΜΑ α\nΑΡΧΗ\nΓΡΑΨΕ 1\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ');
  const row = (i) => page.locator('#code-lines .gutter-row').nth(i);
  const marks = () => page.$$eval('#code-lines .gutter-row', (rows) => rows.map((r) => r.classList.contains('has-breakpoint')));
  const unset = 'Κλικ για προσθήκη σημείου διακοπής';
  assert.equal(await row(2).getAttribute('title'), unset);
  await row(2).click();
  assert.deepEqual(await marks(), [false, false, true, false]);
  assert.equal(await row(2).getAttribute('title'), 'Σημείο διακοπής στη γραμμή 3. Κλικ για αφαίρεση');
  assert.equal(await row(2).getAttribute('aria-label'), 'Σημείο διακοπής στη γραμμή 3. Κλικ για αφαίρεση');
  await row(2).click();
  assert.deepEqual(await marks(), [false, false, false, false]);
  assert.equal(await row(2).getAttribute('title'), unset);

  // The clicked row keeps the focus; the arrows move along the rows, Enter and Space toggle.
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('Enter');
  assert.deepEqual(await marks(), [false, true, false, false]);
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press(' ');
  assert.deepEqual(await marks(), [false, true, false, true]);
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press(' ');
  assert.deepEqual(await marks(), [false, false, false, true]);
  assert.equal(await page.evaluate(() => document.activeElement.getAttribute('role')), 'button');

  // The breakpoint is used: a run pauses there.
  await page.click('#run');
  await waitStatus(page, 'Παύση στη γραμμή 4');
  await page.click('#stop');
  assert.deepEqual(page.kuvErrors, undefined);
  await page.context().close();
});

test('keyword spelling: on the delimiter, on paste, never inside literals, comments or a word being typed', async () => {
  const page = await openPage(env.browser, env.server.url);
  await page.click('#code');
  await page.keyboard.type('γραψε ');
  assert.equal(await code(page), 'ΓΡΑΨΕ ');
  await page.keyboard.type("'αν' ! αν\nγραψε_1 ");
  assert.equal(await code(page), "ΓΡΑΨΕ 'αν' ! αν\nγραψε_1 ");
  assert.equal(await page.textContent('#position'), 'Γρ. 2');

  // A word typed in the middle of the text is left alone while the caret is at its end.
  await setCode(page, 'ΑΡΧΗ\n\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ');
  await page.keyboard.press('Escape'); // the list offers the last word itself
  await page.keyboard.press('Control+Home');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.type('ανάγκη');
  assert.equal(await code(page), 'ΑΡΧΗ\nανάγκη\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ');
  // The word at the caret is completed when the field is left.
  await setCode(page, 'ΑΡΧΗ\n\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ');
  await page.keyboard.press('Escape');
  await page.keyboard.press('Control+Home');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.type('τοτε');
  await page.keyboard.press('Escape');
  await page.click('#status');
  assert.equal(await code(page), 'ΑΡΧΗ\nΤΟΤΕ\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ');

  // Pasting: copied from the input data and pasted into the code.
  await page.click('#tab-input');
  await page.locator('#input-data').fill('αν χ > 1 τοτε');
  await page.keyboard.press('Control+A');
  await page.keyboard.press('Control+C');
  await page.click('#tab-code');
  await setCode(page, '');
  await page.keyboard.press('Control+V');
  assert.equal(await code(page), 'ΑΝ χ > 1 ΤΟΤΕ');
  assert.deepEqual(await pieces(page, 'syn-keyword'), ['ΑΝ', 'ΤΟΤΕ']);

  // Ψευδογλώσσα has its own spellings.
  await page.click('#pseudo');
  await page.click('#code');
  await page.keyboard.type('αλγοριθμος ');
  assert.equal(await code(page), 'Αλγόριθμος ');
  assert.deepEqual(page.kuvErrors, undefined);
  await page.context().close();
});

test('operator symbols in Ψευδογλώσσα: typed pairs become symbols, an undo brings the pair back to stay', async () => {
  const page = await openPage(env.browser, env.server.url);
  await page.click('#code');
  await page.keyboard.type('x <- 1 <> 2 <= 3 >= 4');
  assert.equal(await code(page), 'x <- 1 <> 2 <= 3 >= 4'); // ΓΛΩΣΣΑ keeps them as typed
  await page.click('#pseudo');
  await page.click('#code');
  await page.keyboard.type('x <- 1');
  assert.equal(await code(page), 'x ← 1');
  await page.keyboard.type(" 'a<>b' ! c <= d\ny <");
  await page.keyboard.type('-');
  assert.equal(await code(page), "x ← 1 'a<>b' ! c <= d\ny ←");
  await page.keyboard.press('Control+Z');
  assert.equal(await code(page), "x ← 1 'a<>b' ! c <= d\ny <-");
  await page.keyboard.type(' 2');
  assert.equal(await code(page), "x ← 1 'a<>b' ! c <= d\ny <- 2");
  assert.deepEqual(page.kuvErrors, undefined);
  await page.context().close();
});

test('completion: the list at the caret in the vocabulary order, keys, Enter without a line break, the pointer', async () => {
  const page = await openPage(env.browser, env.server.url);
  const items = () => page.locator('#completion-list [role="option"]').allTextContents();
  const list = page.locator('#completion-list');
  await page.click('#code');
  await page.keyboard.type('Τ');
  assert.ok(await list.isHidden());
  await page.keyboard.type('ε');
  assert.ok(await list.isVisible());
  assert.deepEqual(await items(), ['ΤΕΛΟΣ_ΑΝ', 'ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ', 'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ', 'ΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ',
    'ΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ', 'ΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ']);
  assert.equal(await page.locator('#completion-list .active').textContent(), 'ΤΕΛΟΣ_ΑΝ');
  // Up from the first wraps to the last; Down from there back to the first, then one more.
  await page.keyboard.press('ArrowUp');
  assert.equal(await page.locator('#completion-list .active').textContent(), 'ΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  assert.equal(await code(page), 'ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ');
  await page.keyboard.press('Escape');
  assert.ok(await list.isHidden());

  // On a later line, the list stands below the caret's line; the pointer chooses too.
  await page.keyboard.press('Enter');
  await page.keyboard.press('Enter');
  await page.keyboard.type('  Τ_');
  assert.deepEqual(await items(), ['Τ_Ρ', 'Τ_Π', 'Τ_Α']);
  const box = await list.boundingBox();
  const field = await page.locator('#code').boundingBox();
  assert.equal(Math.round(box.y - field.y), 20 + 2 * 28 + 28);
  await page.locator('#completion-list [role="option"]').nth(1).click();
  assert.equal(await code(page), 'ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n\n  Τ_Π');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'code');
  // Tab chooses as well; inside a literal nothing is offered.
  await page.keyboard.type(' ΓΡ');
  await page.keyboard.press('Tab');
  assert.equal(await code(page), 'ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n\n  Τ_Π ΓΡΑΨΕ');
  await page.keyboard.type(" 'ΓΡ");
  assert.ok(await list.isHidden());
  assert.deepEqual(page.kuvErrors, undefined);
  await page.context().close();
});

const FLAT = ['ΠΡΟΓΡΑΜΜΑ α', 'ΜΕΤΑΒΛΗΤΕΣ', 'ΑΚΕΡΑΙΕΣ: ι', 'ΑΡΧΗ', 'ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ 2',
  'ΓΡΑΨΕ   ι ,ι', 'ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ', 'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ'].join('\n');
const FORMATTED = ['ΠΡΟΓΡΑΜΜΑ α', 'ΜΕΤΑΒΛΗΤΕΣ', '  ΑΚΕΡΑΙΕΣ: ι', 'ΑΡΧΗ', '  ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ 2',
  '    ΓΡΑΨΕ ι, ι', '  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ', 'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ'].join('\n');

test('formatting: Μορφοποίηση re-indents through the engine; a run formats first and keeps the breakpoints', async () => {
  const page = await openPage(env.browser, env.server.url);
  await setCode(page, FLAT);
  await page.click('#format-code');
  assert.equal(await code(page), FORMATTED);
  assert.equal(await page.textContent('#code-highlight'), FORMATTED + '\n');
  // Inconsistent nesting: nothing changes and nothing is said.
  await setCode(page, 'ΠΡΟΓΡΑΜΜΑ α\nΑΡΧΗ\nΤΕΛΟΣ_ΑΝ\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ');
  await page.click('#format-code');
  assert.equal(await code(page), 'ΠΡΟΓΡΑΜΜΑ α\nΑΡΧΗ\nΤΕΛΟΣ_ΑΝ\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ');
  assert.ok(await page.locator('#error').isHidden());

  // Formatting keeps the lines, so the breakpoint set before the run still holds.
  await setCode(page, FLAT);
  await page.locator('#code-lines .gutter-row').nth(5).click();
  await page.click('#run');
  await waitStatus(page, 'Παύση στη γραμμή 6');
  assert.equal(await code(page), FORMATTED);
  assert.equal(await page.locator('#code-lines .has-breakpoint').count(), 1);
  await page.click('#stop');
  assert.deepEqual(page.kuvErrors, undefined);
  await page.context().close();
});

test('in a scrolled program a clicked breakpoint row stays beside its line, and so do the numbers', async () => {
  const page = await openPage(env.browser, env.server.url);
  const body = Array.from({ length: 60 }, (_, i) => `  ΓΡΑΨΕ ${i}`);
  await setCode(page, ['ΠΡΟΓΡΑΜΜΑ Κύλιση', 'ΑΡΧΗ', ...body, 'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ'].join('\n'));
  await page.locator('#code').press('Control+Home');
  const field = await page.locator('#code').boundingBox();
  await page.mouse.move(field.x + field.width / 2, field.y + field.height / 2);
  await page.mouse.wheel(0, 900);
  await page.waitForTimeout(100);
  const place = () => page.evaluate(() => {
    const code = document.getElementById('code');
    const gutter = document.getElementById('code-lines');
    const row = gutter.querySelectorAll('.gutter-row')[39];
    return {
      gutterScroll: gutter.scrollTop,
      rowTop: row.getBoundingClientRect().top,
      lineTop: code.getBoundingClientRect().top + 20 + 39 * 28 - code.scrollTop,
      marked: row.classList.contains('has-breakpoint'),
    };
  });
  const box = await page.locator('#code-lines .gutter-row').nth(39).boundingBox();
  await page.mouse.click(box.x + 20, box.y + 10);
  const after = await place();
  assert.equal(after.marked, true);
  assert.equal(after.gutterScroll, 0);
  assert.ok(Math.abs(after.rowTop - after.lineTop) < 1, JSON.stringify(after));
  // Arrow keys move along the rows; the field scrolls to keep the focused one in view.
  for (let i = 0; i < 20; i++) await page.keyboard.press('ArrowDown');
  const moved = await page.evaluate(() => {
    const gutter = document.getElementById('code-lines');
    const focused = document.activeElement;
    const a = focused.getBoundingClientRect();
    const b = gutter.getBoundingClientRect();
    return { line: Number(focused.dataset.line), inside: a.top >= b.top - 1 && a.bottom <= b.bottom + 1, gutterScroll: gutter.scrollTop };
  });
  assert.deepEqual(moved, { line: 59, inside: true, gutterScroll: 0 });
  await page.context().close();
});

test('a long program is numbered wherever the student goes: at its end, and along the rows with the arrow keys', async () => {
  const page = await openPage(env.browser, env.server.url);
  const body = Array.from({ length: 1000 }, (_, i) => `  ΓΡΑΨΕ ${i}`);
  await openFile(page, 'long.kuv', ['ΠΡΟΓΡΑΜΜΑ Μακρύ', 'ΑΡΧΗ', ...body, 'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ'].join('\n'));
  await waitStatus(page, 'Άνοιξε: long.kuv');
  await page.locator('#code').press('Control+End');
  await page.waitForTimeout(100);
  // The last line's number stands beside it, and its row toggles a breakpoint there.
  const last = page.locator('#code-lines .gutter-row[data-line="1002"]');
  const beside = await page.evaluate(() => {
    const code = document.getElementById('code');
    const row = document.querySelector('#code-lines .gutter-row[data-line="1002"]');
    return { number: row.textContent, rowTop: row.getBoundingClientRect().top,
      lineTop: code.getBoundingClientRect().top + 20 + 1002 * 28 - code.scrollTop };
  });
  assert.equal(beside.number, '1003');
  assert.ok(Math.abs(beside.rowTop - beside.lineTop) < 1, JSON.stringify(beside));
  await last.click();
  assert.equal(await last.getAttribute('title'), 'Σημείο διακοπής στη γραμμή 1003. Κλικ για αφαίρεση');
  // Up the rows, past many screens: each focused row exists, is numbered and in view.
  for (let i = 0; i < 150; i++) await page.keyboard.press('ArrowUp');
  const focused = await page.evaluate(() => {
    const row = document.activeElement;
    const a = row.getBoundingClientRect();
    const b = document.getElementById('code-lines').getBoundingClientRect();
    return { line: Number(row.dataset.line), number: row.textContent, inside: a.top >= b.top - 1 && a.bottom <= b.bottom + 1 };
  });
  assert.deepEqual(focused, { line: 852, number: '853', inside: true });
  await page.context().close();
});

test('a long program is coloured wherever the student looks: each line in view has its keyword beside it', async () => {
  const page = await openPage(env.browser, env.server.url);
  const body = Array.from({ length: 3000 }, (_, i) => `  ΓΡΑΨΕ ${i}`);
  const lines = ['ΠΡΟΓΡΑΜΜΑ Μακρύ', 'ΑΡΧΗ', ...body, 'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ'];
  await openFile(page, 'long.kuv', lines.join('\n'));
  await waitStatus(page, 'Άνοιξε: long.kuv');
  const field = await page.locator('#code').boundingBox();
  await page.mouse.move(field.x + field.width / 2, field.y + field.height / 2);
  /** The lines wholly in view, and the line beside which each coloured keyword in view stands. */
  const inView = () => page.evaluate(() => {
    const code = document.getElementById('code');
    const box = code.getBoundingClientRect();
    const top = box.top + 20 - code.scrollTop;
    const first = Math.ceil((box.top - top) / 28);
    const last = Math.floor((box.bottom - top) / 28) - 1;
    const keywords = [...document.querySelectorAll('#code-highlight .syn-keyword')].map((k) => {
      const rect = k.getBoundingClientRect();
      return { text: k.textContent, middle: (rect.top + rect.bottom) / 2 - top };
    }).filter(({ middle }) => middle >= first * 28 && middle < (last + 1) * 28);
    return { first, last, keywords };
  });
  for (const move of ['wheel', 'wheel', 'end']) {
    if (move === 'wheel') await page.mouse.wheel(0, 30000);
    else await page.locator('#code').press('Control+End');
    await page.waitForTimeout(150);
    const { first, last, keywords } = await inView();
    assert.ok(first > 500, `scrolled to line ${first}`);
    const expected = [];
    for (let i = first; i <= last; i++) expected.push({ text: lines[i].trim().split(' ')[0], line: i });
    // The middle of a keyword lies in the middle of its 28 px row.
    const found = keywords.map(({ text, middle }) => ({ text, line: Math.floor(middle / 28), offset: Math.abs(middle % 28 - 14) < 3 }));
    assert.deepEqual(found, expected.map((e) => ({ ...e, offset: true })), `${move} at line ${first}`);
  }
  await page.context().close();
});
