// The controller as a student uses it: running, answering input in the console, stepping,
// breakpoints, automatic stepping, stopping, errors, the output guard and the keyboard.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { ROOT, openPage, setCode, waitStatus, outputText, useBrowser } = require('./harness.js');

const env = useBrowser();

const program = (...body) => ['ΠΡΟΓΡΑΜΜΑ Δοκιμή', ...body, 'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ', ''].join('\n');
const READ_FOUR = program('ΜΕΤΑΒΛΗΤΕΣ', '  ΑΚΕΡΑΙΕΣ: α, β, γ, δ', 'ΑΡΧΗ',
  '  ΔΙΑΒΑΣΕ α', '  ΔΙΑΒΑΣΕ β', '  ΔΙΑΒΑΣΕ γ', '  ΔΙΑΒΑΣΕ δ', '  ΓΡΑΨΕ α + β + γ + δ');
const COUNT = program('ΜΕΤΑΒΛΗΤΕΣ', '  ΑΚΕΡΑΙΕΣ: ι, σ', 'ΑΡΧΗ', '  σ <- 0',
  '  ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ 3', '    σ <- σ + ι', '  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ', '  ΓΡΑΨΕ σ');
const ENDLESS = program('ΜΕΤΑΒΛΗΤΕΣ', '  ΑΚΕΡΑΙΕΣ: ι', 'ΑΡΧΗ', '  ι <- 0',
  '  ΟΣΟ ι >= 0 ΕΠΑΝΑΛΑΒΕ', '    ι <- ι + 1', '  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ');

const state = (page) => page.evaluate(() => {
  const ids = ['run', 'step-into', 'step-over', 'auto-step', 'stop', 'glossa', 'pseudo', 'new', 'open',
    'save', 'format-code'];
  const disabled = Object.fromEntries(ids.map((id) => [id, document.getElementById(id).disabled]));
  return { status: document.getElementById('status').textContent, disabled };
});

/** Puts text into the input-data tab as a student would, then returns to the code tab. */
async function typeInputData(page, text) {
  await page.click('#tab-input');
  await page.locator('#input-data').fill(text);
  await page.click('#tab-code');
}

/** Sets a breakpoint by clicking the code gutter row of a zero-based line. */
async function toggleBreakpoint(page, line) {
  await page.locator('#code-lines .gutter-row').nth(line).click();
}

test('the page at load: idle controls, status, defaults', async () => {
  const page = await openPage(env.browser, env.server.url);
  const s = await state(page);
  assert.equal(s.status, 'Έτοιμο');
  assert.deepEqual(Object.entries(s.disabled).filter(([, d]) => d).map(([id]) => id), ['stop']);
  assert.equal(await page.title(), 'Kyrtavo στον Ιστό');
  assert.equal(await page.getAttribute('html', 'lang'), 'el');
  assert.equal(await page.inputValue('#decimals'), '8');
  assert.equal(await page.textContent('#position'), 'Γρ. 1');
  assert.equal(await page.getAttribute('#glossa', 'aria-pressed'), 'true');
  assert.ok(await page.locator('#error').isHidden());
  assert.deepEqual(page.kuvErrors, undefined);
  await page.context().close();
});

test('output and a value typed into the inline field share one console line', async () => {
  const page = await openPage(env.browser, env.server.url);
  await setCode(page, program('ΜΕΤΑΒΛΗΤΕΣ', '  ΑΚΕΡΑΙΕΣ: Χ', 'ΑΡΧΗ', "  ΓΡΑΨΕ 'Τιμή: '", '  ΔΙΑΒΑΣΕ Χ', '  ΓΡΑΨΕ Χ * 2'));
  await page.click('#run');
  await waitStatus(page, 'Αναμονή εισόδου');
  const field = page.locator('#output .console-input');
  assert.equal(await field.getAttribute('aria-label'), 'Τιμή για τη ΔΙΑΒΑΣΕ');
  assert.ok(await field.evaluate((f) => f === document.activeElement));
  await page.keyboard.type('7');
  await page.keyboard.press('Enter');
  await waitStatus(page, 'Ολοκληρώθηκε');
  assert.equal(await outputText(page), 'Τιμή:7\n14\n');
  assert.equal(await field.count(), 0);
  await page.context().close();
});

test('pre-loaded input: three values used and echoed, the fourth typed; a read without targets always asks', async () => {
  const page = await openPage(env.browser, env.server.url);
  await setCode(page, READ_FOUR);
  await typeInputData(page, '1\n2\n3\n');
  await page.click('#run');
  await waitStatus(page, 'Αναμονή εισόδου');
  assert.equal(await outputText(page), '1\n2\n3\n');
  await page.keyboard.type('4');
  await page.keyboard.press('Enter');
  await waitStatus(page, 'Ολοκληρώθηκε');
  assert.equal(await outputText(page), '1\n2\n3\n4\n10\n');

  // Unticked, nothing is taken from the data.
  await page.uncheck('#use-input-file');
  await page.click('#run');
  await waitStatus(page, 'Αναμονή εισόδου');
  assert.equal(await outputText(page), '');
  await page.check('#use-input-file');
  await page.click('#stop');

  await setCode(page, program('ΜΕΤΑΒΛΗΤΕΣ', '  ΑΚΕΡΑΙΕΣ: α', 'ΑΡΧΗ', "  ΓΡΑΨΕ 'Πάτησε Enter: '", '  ΔΙΑΒΑΣΕ', '  ΔΙΑΒΑΣΕ α', '  ΓΡΑΨΕ α'));
  await page.click('#run');
  await waitStatus(page, 'Αναμονή εισόδου');
  assert.equal(await page.getAttribute('#output .console-input', 'aria-label'), 'Πάτησε Enter για συνέχεια');
  await page.keyboard.press('Enter');
  await waitStatus(page, 'Ολοκληρώθηκε');
  assert.equal(await outputText(page), 'Πάτησε Enter:\n1\n1\n');
  await page.context().close();
});

test('Βήμα ↓ from idle pauses at the header; Βήμα → from there runs to the end', async () => {
  const page = await openPage(env.browser, env.server.url);
  await setCode(page, COUNT);
  await page.click('#step-into');
  await waitStatus(page, 'Παύση στη γραμμή 1');
  const s = await state(page);
  assert.equal(s.disabled.stop, false);
  assert.equal(s.disabled.new, true);
  assert.equal(s.disabled.run, false);
  const selection = await page.evaluate(() => {
    const code = document.getElementById('code');
    return code.value.slice(code.selectionStart, code.selectionEnd);
  });
  assert.equal(selection, 'ΠΡΟΓΡΑΜΜΑ Δοκιμή');
  await page.click('#step-into');
  await waitStatus(page, 'Παύση στη γραμμή 5');
  await page.click('#step-over');
  await waitStatus(page, 'Παύση στη γραμμή 6');
  await page.click('#stop');
  await waitStatus(page, 'Διακόπηκε');

  await page.click('#step-into');
  await waitStatus(page, 'Παύση στη γραμμή 1');
  await page.click('#step-over');
  await waitStatus(page, 'Ολοκληρώθηκε');
  assert.equal(await outputText(page), '6\n');
  await page.context().close();
});

test('breakpoints: a plain run pauses at one; automatic stepping stops there by itself; ▶ Εκτέλεση runs on', async () => {
  const page = await openPage(env.browser, env.server.url, { storage: { 'kuv.autoDelay': '100' } });
  await setCode(page, COUNT);
  await toggleBreakpoint(page, 8);  // ΓΡΑΨΕ σ
  await page.click('#run');
  await waitStatus(page, 'Παύση στη γραμμή 9');
  await page.click('#run');
  await waitStatus(page, 'Ολοκληρώθηκε');
  assert.equal(await outputText(page), '6\n');

  await page.click('#auto-step');
  assert.equal(await page.textContent('#auto-step'), 'Ⅱ Παύση');
  await waitStatus(page, 'Παύση στη γραμμή 9', 20000);
  await page.waitForTimeout(400);
  assert.equal(await page.textContent('#status'), 'Παύση στη γραμμή 9');
  assert.equal(await page.textContent('#auto-step'), '▶ Αυτόματα');
  await page.click('#run');
  await waitStatus(page, 'Ολοκληρώθηκε');

  // ▶ Εκτέλεση while automatic stepping is on turns it off and runs to the end.
  await toggleBreakpoint(page, 8);
  await page.click('#auto-step');
  await page.waitForFunction(() => /Παύση στη γραμμή/.test(document.getElementById('status').textContent));
  await page.click('#run');
  await waitStatus(page, 'Ολοκληρώθηκε');
  assert.equal(await page.textContent('#auto-step'), '▶ Αυτόματα');
  await page.context().close();
});

test('■ Διακοπή ends an endless loop; the output guard ends an endless printing loop', async () => {
  const page = await openPage(env.browser, env.server.url);
  await setCode(page, ENDLESS);
  await page.click('#run');
  await page.waitForTimeout(300);
  assert.equal(await page.textContent('#status'), 'Εκτέλεση…');
  assert.equal((await state(page)).disabled.run, true);
  await page.click('#stop');
  await waitStatus(page, 'Διακόπηκε');
  assert.equal((await state(page)).disabled.run, false);

  await setCode(page, program('ΑΡΧΗ', '  ΟΣΟ ΑΛΗΘΗΣ ΕΠΑΝΑΛΑΒΕ', "    ΓΡΑΨΕ 'γραμμή εξόδου'", '  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ'));
  await page.click('#run');
  await waitStatus(page, 'Διακοπή', 30000);
  assert.equal(await page.textContent('#error'), 'Η έξοδος ξεπέρασε το όριο της δοκιμαστικής έκδοσης.');
  const length = (await outputText(page)).length;
  assert.ok(length > 200000 && length < 200100, `console holds ${length} characters`);
  await page.context().close();
});

test('errors: a run error selects its line; an input conversion error shows no line', async () => {
  const page = await openPage(env.browser, env.server.url);
  await setCode(page, program('ΜΕΤΑΒΛΗΤΕΣ', '  ΑΚΕΡΑΙΕΣ: α', 'ΑΡΧΗ', '  α <- 0', '  ΓΡΑΨΕ 1 / α'));
  await page.click('#run');
  await waitStatus(page, 'Σφάλμα');
  assert.equal(await page.textContent('#error'), 'Γραμμή 6: Δεν μπορώ να διαιρέσω με το μηδέν');
  const selection = await page.evaluate(() => {
    const code = document.getElementById('code');
    return code.value.slice(code.selectionStart, code.selectionEnd);
  });
  assert.equal(selection, '  ΓΡΑΨΕ 1 / α');

  await setCode(page, program('ΜΕΤΑΒΛΗΤΕΣ', '  ΑΚΕΡΑΙΕΣ: α', 'ΑΡΧΗ', '  ΔΙΑΒΑΣΕ α'));
  await page.click('#run');
  await waitStatus(page, 'Αναμονή εισόδου');
  await page.keyboard.type('δύο');
  await page.keyboard.press('Enter');
  await waitStatus(page, 'Σφάλμα');
  const text = await page.textContent('#error');
  assert.match(text, /^Περίμενα να διαβάσω ακέραια τιμή/);
  await page.context().close();
});

test('edits while paused: code edits stop the run and clear breakpoints; input-data edits do not', async () => {
  const page = await openPage(env.browser, env.server.url);
  await setCode(page, COUNT);
  await toggleBreakpoint(page, 5);
  await page.click('#run');
  await waitStatus(page, 'Παύση στη γραμμή 6');
  await page.click('#tab-input');
  await page.locator('#input-data').type('5');
  assert.equal(await page.textContent('#status'), 'Παύση στη γραμμή 6');
  await page.click('#tab-code');
  await page.locator('#code').press('End');
  await page.keyboard.type(' ');
  await waitStatus(page, 'Διακόπηκε λόγω αλλαγής κώδικα');
  assert.equal(await page.locator('#code-lines .has-breakpoint').count(), 0);

  // Not paused: an input-data edit stops the run.
  await setCode(page, ENDLESS);
  await page.click('#run');
  await page.click('#tab-input');
  await page.locator('#input-data').type('1');
  await waitStatus(page, 'Διακόπηκε λόγω αλλαγής δεδομένων εισόδου');
  await page.context().close();
});

test('keyboard: F9 runs, Ctrl+Enter runs from the editor, F7 steps', async () => {
  const page = await openPage(env.browser, env.server.url);
  await setCode(page, COUNT);
  await page.keyboard.press('F9');
  await waitStatus(page, 'Ολοκληρώθηκε');
  await page.locator('#code').click();
  await page.keyboard.press('Control+Enter');
  await waitStatus(page, 'Ολοκληρώθηκε');
  assert.equal(await page.inputValue('#code'), COUNT, 'Ctrl+Enter adds no line break');
  await page.keyboard.press('F7');
  await waitStatus(page, 'Παύση στη γραμμή 1');
  await page.keyboard.press('F9');
  await waitStatus(page, 'Ολοκληρώθηκε');
  await page.context().close();
});

test('the automatic-step interval: a saved 250 is applied as 300; 50 and text are ignored', async () => {
  for (const [saved, shown] of [['250', '300 ms ▾'], ['50', '500 ms ▾'], ['αβγ', '500 ms ▾'], ['5000', '5000 ms ▾']]) {
    const page = await openPage(env.browser, env.server.url, { storage: { 'kuv.autoDelay': saved } });
    assert.equal(await page.textContent('#auto-delay-toggle'), shown, `saved ${saved}`);
    await page.context().close();
  }
  const page = await openPage(env.browser, env.server.url);
  await page.click('#auto-delay-toggle');
  assert.equal(await page.getAttribute('#auto-delay-toggle', 'aria-expanded'), 'true');
  await page.locator('#auto-delay-slider').fill('1200');
  assert.equal(await page.textContent('#auto-delay-value'), '1200 ms');
  assert.equal(await page.evaluate(() => localStorage.getItem('kuv.autoDelay')), '1200');
  await page.mouse.click(5, 5);
  assert.ok(await page.locator('#auto-delay-popup').isHidden());
  await page.context().close();
});

test('opened from a file address, the page refuses to work', async () => {
  const context = await env.browser.newContext();
  const page = await context.newPage();
  await page.goto(pathToFileURL(path.join(ROOT, 'build', 'web', 'index.html')).href);
  await page.waitForFunction(() => !document.getElementById('error').hidden);
  assert.match(await page.textContent('#error'), /^Άνοιξε την εφαρμογή από το ΞΥΦ ή από τον τοπικό διακομιστή, όπως περιγράφεται/);
  await page.click('#run');
  await page.waitForTimeout(300);
  assert.equal(await page.textContent('#status'), 'Έτοιμο');
  assert.equal(await page.locator('#output > *').count(), 0);
  await context.close();
});

test('a pause far down the program scrolls the editor to show its line, centred', async () => {
  const page = await openPage(env.browser, env.server.url);
  const comments = Array.from({ length: 60 }, (_, i) => `! σχόλιο ${i + 1}`);
  await setCode(page, program('ΜΕΤΑΒΛΗΤΕΣ', '  ΑΚΕΡΑΙΕΣ: α', 'ΑΡΧΗ', ...comments, '  α <- 1', '  ΓΡΑΨΕ α', ...comments));
  await page.locator('#code').press('Control+Home');
  await page.click('#step-into');
  await waitStatus(page, 'Παύση στη γραμμή 1');
  assert.equal(await page.evaluate(() => document.getElementById('code').scrollTop), 0);
  await page.click('#step-into');
  await waitStatus(page, 'Παύση στη γραμμή 65');
  const view = await page.evaluate(() => {
    const code = document.getElementById('code');
    return { top: code.scrollTop, height: code.clientHeight };
  });
  // Line 65 starts at 20 + 64 × 28 px; centred means about half a field above it.
  const lineTop = 20 + 64 * 28;
  assert.ok(Math.abs(lineTop - (view.top + (view.height - 28) / 2)) <= 2, JSON.stringify(view));
  await page.context().close();
});

test('an engine that cannot be loaded is reported, and the page stays usable', async () => {
  const context = await env.browser.newContext();
  await context.route('**/worker.wasm*', (route) => route.fulfill({ status: 404, body: 'missing' }));
  const page = await context.newPage();
  await page.goto(env.server.url);
  await page.waitForFunction(() => document.getElementById('position')?.textContent !== '');
  await setCode(page, COUNT);
  await page.click('#run');
  await waitStatus(page, 'Σφάλμα');
  assert.match(await page.textContent('#error'), /^Αδυναμία φόρτωσης ή εκτέλεσης της εφαρμογής\. ./);
  assert.equal((await state(page)).disabled.run, false);
  assert.equal((await state(page)).disabled.stop, true);
  await context.close();
});
