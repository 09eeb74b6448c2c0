// Hints as a student meets them: a slip's error shows its message as always and, on its own
// line under it, the hint in a quieter style, in both themes; pasted decomposed text is composed.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { ROOT, openPage, setCode, waitStatus, outputText, useBrowser } = require('./harness.js');

const env = useBrowser();

const program = (...body) => ['ΠΡΟΓΡΑΜΜΑ Φόρος', ...body, 'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ', ''].join('\n');
const COMMA = program('ΜΕΤΑΒΛΗΤΕΣ', '  ΠΡΑΓΜΑΤΙΚΕΣ: ΔΕΜΑ, Φ', 'ΑΡΧΗ', '  ΔΕΜΑ <- 2', '  Φ <- 0,5*ΔΕΜΑ');

/** The error area as shown: its message line, its hint line, and how each is drawn. */
const errorArea = (page) => page.evaluate(() => {
  const box = document.getElementById('error');
  const note = box.querySelector('.error-hint');
  const look = (element) => {
    const style = getComputedStyle(element);
    return { color: style.color, size: parseFloat(style.fontSize), top: element.getBoundingClientRect().top };
  };
  return {
    visible: !box.hidden,
    message: box.firstChild?.nodeType === Node.TEXT_NODE ? box.firstChild.textContent : null,
    hint: note ? note.textContent : null,
    box: look(box),
    note: note ? look(note) : null,
  };
});

test('a slip shows its message unchanged and the hint under it, quieter, in both themes', async () => {
  const page = await openPage(env.browser, env.server.url);
  await setCode(page, COMMA);
  await page.click('#run');
  await waitStatus(page, 'Σφάλμα');
  let area = await errorArea(page);
  assert.equal(area.message, 'Γραμμή 6: Περίμενα ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ στο τέλος του προγράμματος');
  assert.equal(area.hint, 'Υπόδειξη: Ο δεκαδικός αριθμός γράφεται με τελεία, όχι με κόμμα: «0.5».');
  assert.ok(area.note.top > area.box.top + area.box.size, 'the hint is on a line of its own');
  assert.ok(area.note.size < area.box.size && area.note.color !== area.box.color, 'the hint is quieter');
  // The error's line is selected, as for any error (formatted by the run: a blank after the comma).
  assert.equal(await page.evaluate(() => {
    const code = document.getElementById('code');
    return code.value.slice(code.selectionStart, code.selectionEnd);
  }), '  Φ <- 0, 5*ΔΕΜΑ');
  await page.locator('#error').screenshot({ path: path.join(ROOT, 'build', 'hint-light.png') });

  await page.click('#theme-toggle');
  assert.equal(await page.getAttribute('html', 'data-theme'), 'dark');
  const dark = await errorArea(page);
  assert.equal(dark.hint, area.hint);
  assert.ok(dark.note.size < dark.box.size && dark.note.color !== dark.box.color);
  assert.notEqual(dark.note.color, area.note.color, 'the dark theme has its own hint colour');
  await page.locator('#error').screenshot({ path: path.join(ROOT, 'build', 'hint-dark.png') });

  // An error without a hint shows its message alone; a new run clears the old hint.
  await setCode(page, program('ΑΡΧΗ', '  ΓΡΑΨΕ 1 +'));
  await page.click('#run');
  await waitStatus(page, 'Σφάλμα');
  area = await errorArea(page);
  assert.equal(await page.textContent('#error'), 'Γραμμή 3: Μη έγκυρος παράγοντας έκφρασης');
  assert.equal(area.hint, null);
  assert.deepEqual(page.kuvErrors, undefined);
  await page.context().close();
});

test('an input value that cannot be read: no line in the message, the hint names the ΔΙΑΒΑΣΕ line', async () => {
  const page = await openPage(env.browser, env.server.url);
  await setCode(page, program('ΜΕΤΑΒΛΗΤΕΣ', '  ΠΡΑΓΜΑΤΙΚΕΣ: Χ', 'ΑΡΧΗ', "  ΓΡΑΨΕ 'Δώσε τιμή'", '  ΔΙΑΒΑΣΕ Χ'));
  await page.click('#run');
  await waitStatus(page, 'Αναμονή εισόδου');
  await page.keyboard.type('2,5');
  await page.keyboard.press('Enter');
  await waitStatus(page, 'Σφάλμα');
  const area = await errorArea(page);
  assert.equal(area.message, "Περίμενα να διαβάσω πραγματική τιμή στη μεταβλητή Χ αλλά έλαβα μη έγκυρη πραγματική τιμή '2,5'");
  assert.equal(area.hint, 'Υπόδειξη: Την τιμή τη ζήτησε η ΔΙΑΒΑΣΕ της γραμμής 6· ο δεκαδικός αριθμός γράφεται με τελεία, όχι με κόμμα: «2.5».');
  await page.context().close();
});

test('text pasted decomposed goes in composed, and runs', async () => {
  const page = await openPage(env.browser, env.server.url);
  await page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
  const decomposed = program('ΑΡΧΗ', "  Γράψε 'Καλημέρα'").normalize('NFD');
  assert.notEqual(decomposed, decomposed.normalize('NFC'));
  await setCode(page, '');
  await page.evaluate((text) => navigator.clipboard.writeText(text), decomposed);
  await page.locator('#code').focus();
  await page.keyboard.press('Control+V');
  // Composed, the word is a keyword again: the editor gives it its keyword spelling.
  const value = await page.inputValue('#code');
  assert.equal(value, value.normalize('NFC'));
  assert.equal(value, "ΠΡΟΓΡΑΜΜΑ Φόρος\nΑΡΧΗ\n  ΓΡΑΨΕ 'Καλημέρα'\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n");
  await page.click('#run');
  await waitStatus(page, 'Ολοκληρώθηκε');
  assert.match(await outputText(page), /Καλημέρα/);
  await page.context().close();
});
