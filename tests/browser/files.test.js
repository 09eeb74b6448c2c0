// Files and drafts as a student uses them: opening (encodings, size, language), saving (download
// or save dialog, the exact bytes), a draft per language, and the questions that keep unsaved
// work from being thrown away.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const { openPage, setCode, waitStatus, outputText, useBrowser } = require('./harness.js');

const env = useBrowser();

const NO_SAVE_DIALOG = "Object.defineProperty(window, 'showSaveFilePicker', { value: undefined });";
const DISCARD = 'Υπάρχουν μη αποθηκευμένες αλλαγές στον Κώδικα ή στο Αρχείο εισόδου. Να απορριφθούν;';

/** Opens a file through the chooser of «Άνοιγμα αρχείου». */
async function openFile(page, name, content) {
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#open')]);
  await chooser.setFiles({ name, mimeType: 'text/plain', buffer: Buffer.from(content) });
}

/** The UTF-16LE bytes of a text, with the byte-order mark when asked. */
const utf16 = (text, bom = true) => Buffer.concat([Buffer.from(bom ? [0xff, 0xfe] : []), Buffer.from(text, 'utf16le')]);

const fields = async (page) => ({
  code: await page.inputValue('#code'),
  input: await page.inputValue('#input-data'),
});

/** Answers the next dialog; resolves to its type and message. */
const answerDialog = (page, answer) => new Promise((resolve) => {
  page.once('dialog', async (dialog) => {
    const seen = { type: dialog.type(), message: dialog.message(), value: dialog.defaultValue() };
    if (answer === false) await dialog.dismiss();
    else await dialog.accept(typeof answer === 'string' ? answer : dialog.defaultValue());
    resolve(seen);
  });
});

test('open and save round trip of a file with input data: the downloaded bytes exactly', async () => {
  const page = await openPage(env.browser, env.server.url, { init: NO_SAVE_DIALOG });
  await openFile(page, 'δοκιμή.txt',
    'Πρόγραμμα α\r\nΑΡΧΗ\r\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\r\n\r\n\r\n!ArxeioEisodou\r\n5\r\n\r\n7');
  await waitStatus(page, 'Άνοιξε: δοκιμή.txt');
  assert.deepEqual(await fields(page), { code: 'Πρόγραμμα α\nΑΡΧΗ\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ', input: '5\n\n7' });
  assert.equal(await page.evaluate(() => document.activeElement.id), 'code');
  assert.equal(await page.textContent('#position'), 'Γρ. 1');

  const dialog = answerDialog(page, '  αντίγραφο ');
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save')]);
  assert.deepEqual(await dialog, { type: 'prompt', message: 'Αποθήκευση ως\nΌνομα αρχείου (.kuv):', value: 'δοκιμή.txt.kuv' });
  assert.equal(download.suggestedFilename(), 'αντίγραφο.kuv');
  const bytes = fs.readFileSync(await download.path());
  assert.deepEqual(bytes, utf16('Πρόγραμμα α\r\nΑΡΧΗ\r\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\r\n!ArxeioEisodou\r\n5\r\n\r\n7'));

  // The saved file opens to the same program and input data; saving marked the work clean.
  const none = [];
  const unexpected = (d) => { none.push(d.message()); d.dismiss(); };
  page.on('dialog', unexpected);
  await openFile(page, 'αντίγραφο.kuv', bytes);
  await waitStatus(page, 'Άνοιξε: αντίγραφο.kuv');
  assert.deepEqual(await fields(page), { code: 'Πρόγραμμα α\nΑΡΧΗ\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ', input: '5\n\n7' });
  assert.deepEqual(none, []);
  page.off('dialog', unexpected);

  assert.deepEqual(page.kuvErrors, undefined);
  await page.context().close();
});

test('saving without input data writes no marker; a name with a path is refused with its message', async () => {
  const page = await openPage(env.browser, env.server.url, { init: NO_SAVE_DIALOG });
  await setCode(page, 'ΠΡΟΓΡΑΜΜΑ α\nΑΡΧΗ\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n');
  const first = answerDialog(page);
  const [plain] = await Promise.all([page.waitForEvent('download'), page.click('#save')]);
  assert.equal((await first).value, 'programma.kuv');
  assert.equal(plain.suggestedFilename(), 'programma.kuv');
  assert.deepEqual(fs.readFileSync(await plain.path()), utf16('ΠΡΟΓΡΑΜΜΑ α\r\nΑΡΧΗ\r\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\r\n'));
  // A cancelled prompt is no failure; a name with a path is refused.
  const cancelled = answerDialog(page, false);
  await page.click('#save');
  await cancelled;
  assert.ok(await page.locator('#error').isHidden());
  const bad = answerDialog(page, 'a/b');
  await page.click('#save');
  await bad;
  await page.waitForFunction(() => !document.getElementById('error').hidden);
  assert.equal(await page.textContent('#error'), 'Δώσε μόνο όνομα αρχείου, χωρίς διαδρομή ή τους χαρακτήρες \\ / : * ? " < > |.');
  assert.deepEqual(page.kuvErrors, undefined);
  await page.context().close();
});

test('saving through the platform save dialog: name, file type and bytes; cancelling changes nothing', async () => {
  const fakeDialog = `
    window.kuvSaved = [];
    window.showSaveFilePicker = async (options) => {
      if (window.kuvCancel) throw new DOMException('cancelled', 'AbortError');
      const chunks = [];
      return { name: 'λύση.psg', createWritable: async () => ({
        write: async (bytes) => { chunks.push(...bytes); },
        close: async () => { window.kuvSaved.push({ options, bytes: chunks }); },
        abort: async () => {},
      }) };
    };`;
  const page = await openPage(env.browser, env.server.url, { init: fakeDialog });
  await page.click('#pseudo');
  await page.click('#code');
  await page.keyboard.type('Αλγόριθμος α\nx <- 1\nΤέλος α');
  await page.click('#save');
  await page.waitForFunction(() => window.kuvSaved.length === 1);
  const saved = await page.evaluate(() => window.kuvSaved[0]);
  assert.deepEqual(saved.options, {
    suggestedName: 'algorithmos.psg',
    types: [{ description: 'Αλγόριθμος Ψευδογλώσσας', accept: { 'text/plain': ['.psg'] } }],
  });
  assert.deepEqual(Buffer.from(saved.bytes), utf16('Αλγόριθμος α\r\nx ← 1\r\nΤέλος α'));
  // The chosen name is the one offered next time; a cancelled dialog is no failure.
  await page.evaluate(() => { window.kuvCancel = true; });
  await page.click('#save');
  await page.waitForTimeout(100);
  assert.ok(await page.locator('#error').isHidden());
  await page.evaluate(() => { window.kuvCancel = false; });
  await page.click('#save');
  await page.waitForFunction(() => window.kuvSaved.length === 2);
  assert.equal(await page.evaluate(() => window.kuvSaved[1].options.suggestedName), 'λύση.psg');
  assert.deepEqual(page.kuvErrors, undefined);
  await page.context().close();
});

test('opening: encodings, the 2 MB limit, the language of the file and every message', async () => {
  const page = await openPage(env.browser, env.server.url);
  const header = Buffer.from('ΠΡΟΓΡΑΜΜΑ γ\n!');
  const sized = (n) => Buffer.concat([header, Buffer.alloc(n - header.length, 0x78)]);
  const error = async () => ((await page.locator('#error').isVisible()) ? page.textContent('#error') : null);
  const cases = [
    // [name, bytes, status or null, error or null, code (when opened)]
    ['a.txt', utf16('Πρόγραμμα α\nΑΡΧΗ', false), 'Άνοιξε: a.txt', null, 'Πρόγραμμα α\nΑΡΧΗ'],
    ['b.kuv', utf16('ΠΡΟΓΡΑΜΜΑ β'), 'Άνοιξε: b.kuv', null, 'ΠΡΟΓΡΑΜΜΑ β'],
    // «Πρόγραμμα γ» from an older Windows tool, in the Greek code page
    ['c.glo', Buffer.from([0xd0, 0xf1, 0xfc, 0xe3, 0xf1, 0xe1, 0xec, 0xec, 0xe1, 0x20, 0xe3]),
      'Άνοιξε ως Windows-1253: c.glo', null, 'Πρόγραμμα γ'],
    ['d.kuv', Buffer.from([0x41, 0xff]), null, 'Δεν αναγνωρίστηκε η κωδικοποίηση. Χρειάζεται UTF-8 ή UTF-16.', null],
    ['e.kuv', Buffer.from('ΑΛΓΟΡΙΘΜΟΣ ε'), null,
      'Η επέκταση .kuv αντιστοιχεί σε ΓΛΩΣΣΑ, αλλά ο κώδικας είναι σε Ψευδογλώσσα. Διόρθωσε την επέκταση του αρχείου και άνοιξέ το ξανά.', null],
    ['f.txt', Buffer.from('ΓΡΑΨΕ 1'), null, 'Δεν αναγνωρίστηκε η γλώσσα. Επίλεξε αρχείο .kuv για ΓΛΩΣΣΑ ή .psg για Ψευδογλώσσα.', null],
    ['g.kuv', sized(2097152), 'Άνοιξε: g.kuv', null, null],
    ['h.kuv', sized(2097153), null, 'Το αρχείο ξεπερνά τα 2 MB.', null],
  ];
  assert.equal(cases[6][1].length, 2097152);
  assert.equal(cases[7][1].length, 2097153);
  let lastCode = '';
  for (const [name, bytes, status, message, text] of cases) {
    await openFile(page, name, bytes);
    if (status) {
      await waitStatus(page, status);
      assert.equal(await error(), null, name);
      lastCode = await page.inputValue('#code');
      if (text !== null) assert.equal(lastCode, text, name);
    } else {
      await page.waitForFunction(() => !document.getElementById('error').hidden);
      assert.equal(await error(), message, name);
      assert.equal(await page.inputValue('#code'), lastCode, `${name}: nothing else changes`);
    }
    if (name === 'g.kuv') assert.equal(lastCode.length, 2097152 - 10); // ten two-byte letters
  }
  assert.match(await page.getAttribute('#file', 'accept'), /^\.kuv,\.psg,\.txt,\.γλώσσα,\.glo,\.gls$/);
  assert.deepEqual(page.kuvErrors, undefined);
  await page.context().close();
});

test('a draft per language: switching and back restores each one, clearing console and breakpoints', async () => {
  const page = await openPage(env.browser, env.server.url);
  await setCode(page, 'ΠΡΟΓΡΑΜΜΑ α\nΑΡΧΗ\n  ΓΡΑΨΕ 5\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ');
  await page.click('#tab-input');
  await page.locator('#input-data').fill('1\n2');
  await page.click('#tab-code');
  await page.click('#run');
  await waitStatus(page, 'Ολοκληρώθηκε');
  await page.locator('#code-lines .gutter-row').nth(2).click();
  assert.equal(await outputText(page), '5\n');

  await page.click('#pseudo');
  assert.deepEqual(await fields(page), { code: '', input: '' });
  assert.equal(await outputText(page), '');
  assert.equal(await page.locator('#code-lines .has-breakpoint').count(), 0);
  assert.equal(await page.textContent('#mode-label'), 'Ψευδογλώσσα');
  assert.equal(await page.getAttribute('#pseudo', 'aria-pressed'), 'true');
  assert.equal(await page.getAttribute('#glossa', 'aria-pressed'), 'false');
  await setCode(page, 'Αλγόριθμος β\nΤέλος β');

  await page.click('#glossa');
  assert.deepEqual(await fields(page), { code: 'ΠΡΟΓΡΑΜΜΑ α\nΑΡΧΗ\n  ΓΡΑΨΕ 5\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ', input: '1\n2' });
  assert.equal(await page.textContent('#mode-label'), 'ΓΛΩΣΣΑ');
  assert.equal(await page.locator('#code-highlight .syn-keyword').count(), 4);
  await page.click('#pseudo');
  assert.deepEqual(await fields(page), { code: 'Αλγόριθμος β\nΤέλος β', input: '' });

  // The editor tabs: hint, position and the shown field.
  await page.click('#tab-input');
  assert.equal(await page.textContent('#editor-hint'), 'Μία τιμή ανά γραμμή · Ctrl+Enter: εκτέλεση');
  assert.ok(await page.locator('#code').isHidden());
  assert.equal(await page.getAttribute('#tab-input', 'aria-selected'), 'true');
  await page.click('#tab-code');
  assert.equal(await page.textContent('#editor-hint'), 'Tab: εσοχή · Ctrl+Enter: εκτέλεση');
  assert.deepEqual(page.kuvErrors, undefined);
  await page.context().close();
});

test('New and Open ask before discarding unsaved work, Open weighing the draft it replaces; leaving asks too', async () => {
  const page = await openPage(env.browser, env.server.url);
  const asked = [];
  let answer = false;
  page.on('dialog', async (dialog) => {
    asked.push(dialog.type() === 'beforeunload' ? 'beforeunload' : dialog.message());
    if (answer) await dialog.accept(); else await dialog.dismiss();
  });
  // Clean: nothing is asked.
  await page.click('#new');
  assert.deepEqual(asked, []);

  await page.click('#code');
  await page.keyboard.type('ΠΡΟΓΡΑΜΜΑ α');
  await page.click('#new');
  assert.deepEqual(asked, [DISCARD]);
  assert.equal(await page.inputValue('#code'), 'ΠΡΟΓΡΑΜΜΑ α');

  // A file of the other language replaces only that language's draft: nothing to ask.
  await openFile(page, 'x.psg', 'Αλγόριθμος χ\nΤέλος χ');
  await waitStatus(page, 'Άνοιξε: x.psg');
  assert.deepEqual(asked, [DISCARD]);
  await page.click('#glossa');
  assert.equal(await page.inputValue('#code'), 'ΠΡΟΓΡΑΜΜΑ α');
  // A file of this language replaces the unsaved draft: asked, and declining keeps it.
  await openFile(page, 'y.kuv', 'ΠΡΟΓΡΑΜΜΑ ψ');
  for (let i = 0; i < 50 && asked.length < 2; i++) await page.waitForTimeout(50);
  assert.deepEqual(asked, [DISCARD, DISCARD]);
  assert.equal(await page.inputValue('#code'), 'ΠΡΟΓΡΑΜΜΑ α');
  answer = true;
  await openFile(page, 'y.kuv', 'ΠΡΟΓΡΑΜΜΑ ψ');
  await waitStatus(page, 'Άνοιξε: y.kuv');
  assert.deepEqual(asked, [DISCARD, DISCARD, DISCARD]);
  assert.equal(await page.inputValue('#code'), 'ΠΡΟΓΡΑΜΜΑ ψ');

  // The input data counts as work too; New after confirming empties both fields.
  await page.click('#tab-input');
  await page.locator('#input-data').fill('3');
  await page.click('#new');
  assert.deepEqual(asked, [DISCARD, DISCARD, DISCARD, DISCARD]);
  assert.deepEqual(await fields(page), { code: '', input: '' });
  assert.equal(await page.textContent('#status'), 'Έτοιμο');

  // Unsaved work in either language makes leaving the page ask.
  await page.click('#tab-code');
  await page.click('#pseudo');
  await page.click('#code');
  await page.keyboard.type('x');
  answer = false;
  await page.close({ runBeforeUnload: true });
  await new Promise((resolve) => setTimeout(resolve, 300));
  assert.equal(asked.at(-1), 'beforeunload');
  assert.ok(!page.isClosed());
  await page.context().close();
});
