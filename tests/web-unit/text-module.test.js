// The page's text module (text.wasm, built by scripts/build-web into build/web/): the engine's
// file codec and formatter as the page calls them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { fileURLToPath, pathToFileURL } from 'node:url';
import path from 'node:path';
import { loadTextModule } from '../../web/text-module.js';
import { inputLines } from '../../web/input-lines.js';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const webDir = process.env.KUV_WEB_DIR ?? path.join(root, 'build/web');
const text = await loadTextModule({
  wasmBinary: readFileSync(path.join(webDir, 'text.wasm')),
  glueUrl: pathToFileURL(path.join(webDir, 'text-glue.js')).href,
});

test('fileNameForDownload cleans a name or explains why it cannot', () => {
  const bad = 'Δώσε μόνο όνομα αρχείου, χωρίς διαδρομή ή τους χαρακτήρες \\ / : * ? " < > |.';
  const cases = [
    // [name, extension, result: a name, null for absent, or the message]
    ['  test  ', '.kuv', 'test.kuv'],
    ['', '.kuv', null],
    ['   ', '.psg', null],
    ['test.PSG', '.psg', 'test.PSG'],
    ['test.kuv', '.psg', 'test.psg'],
    ['test.Kuv', '.kuv', 'test.Kuv'],
    ['test.txt', '.kuv', 'test.txt.kuv'],
    ['πρόγραμμα 1', '.kuv', 'πρόγραμμα 1.kuv'],
    ['a/b', '.kuv', bad],
    ['a\\b', '.kuv', bad],
    ['c:x', '.kuv', bad],
    ['a*?"<>|', '.kuv', bad],
    ['a\tb', '.kuv', bad],
  ];
  for (const [name, extension, result] of cases) {
    const r = text.fileNameForDownload(name, extension);
    if (result === bad) assert.deepEqual(r, { ok: false, name: null, message: bad }, name);
    else assert.deepEqual(r, { ok: true, name: result, message: '' }, name);
  }
});

test('inputLines: one value per line, a final line end adds none; the page and the engine agree', () => {
  const cases = [
    ['', []],
    ['5\n\n7', ['5', '', '7']],
    ['5\n', ['5']],
    ['5\n\n', ['5', '']],
    ['\n', ['']],
    ['a\r\nb\rc\r\n', ['a', 'b', 'c']],
    [' 42 ', [' 42 ']],
  ];
  for (const [data, values] of cases) {
    assert.deepEqual(text.inputLines(data), values, JSON.stringify(data));
    assert.deepEqual(inputLines(data), values, JSON.stringify(data));
  }
});

test('a saved file opens again with the same program and input data', () => {
  const utf16 = (s) => [...s].flatMap((c) => { const u = c.charCodeAt(0); return [u & 0xff, u >> 8]; });
  const saved = text.encodeSource('ΠΡΟΓΡΑΜΜΑ α\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n\n', '5\n\n7');
  assert.deepEqual([...saved], [0xff, 0xfe, ...utf16('ΠΡΟΓΡΑΜΜΑ α\r\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\r\n!ArxeioEisodou\r\n5\r\n\r\n7')]);
  assert.deepEqual(text.openSource(saved, 'x.kuv'), {
    ok: true, message: '', code: 'ΠΡΟΓΡΑΜΜΑ α\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ', input: '5\n\n7', hasInput: true, mode: 'glossa', windows1253: false,
  });
  // Without input data there is no marker line.
  assert.deepEqual([...text.encodeSource('a\r\nb', '')], [0xff, 0xfe, ...utf16('a\r\nb')]);
});

test('openSource: encodings, the 8-bit fallback and the messages', () => {
  const cases = [
    // [bytes, name, expected fields or message]
    [new TextEncoder().encode('Αλγόριθμος α'), 'x.txt', { mode: 'pseudo', code: 'Αλγόριθμος α' }],
    [new Uint8Array([0xc1, 0xeb, 0xe3, 0xfc, 0xf1, 0xe9, 0xe8, 0xec, 0xef, 0xf2]), 'x.gls', { mode: 'pseudo', code: 'Αλγόριθμος', windows1253: true }],
    [new Uint8Array([0x41, 0xff]), 'x.kuv', 'Δεν αναγνωρίστηκε η κωδικοποίηση. Χρειάζεται UTF-8 ή UTF-16.'],
    [new TextEncoder().encode('ΑΛΓΟΡΙΘΜΟΣ α'), 'x.kuv',
      'Η επέκταση .kuv αντιστοιχεί σε ΓΛΩΣΣΑ, αλλά ο κώδικας είναι σε Ψευδογλώσσα. Διόρθωσε την επέκταση του αρχείου και άνοιξέ το ξανά.'],
    [new TextEncoder().encode('ΓΡΑΨΕ 1'), 'x.glo', 'Δεν αναγνωρίστηκε η γλώσσα. Επίλεξε αρχείο .kuv για ΓΛΩΣΣΑ ή .psg για Ψευδογλώσσα.'],
  ];
  for (const [bytes, name, expected] of cases) {
    const r = text.openSource(bytes, name);
    if (typeof expected === 'string') assert.deepEqual([r.ok, r.message], [false, expected], name);
    else for (const [key, value] of Object.entries(expected)) assert.equal(r[key], value, `${name} ${key}`);
  }
  assert.equal(text.maxFileBytes, 2097152);
});

test('formatIndent is the engine formatter: a failure leaves the text as it was', () => {
  assert.deepEqual(text.formatIndent('ΠΡΟΓΡΑΜΜΑ α\nΑΡΧΗ\nΓΡΑΨΕ   1 ,2\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ', 'glossa'),
    { ok: true, text: 'ΠΡΟΓΡΑΜΜΑ α\nΑΡΧΗ\n  ΓΡΑΨΕ 1, 2\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ' });
  assert.deepEqual(text.formatIndent('ΑΝ x ΤΟΤΕ', 'pseudo'), { ok: false, text: 'ΑΝ x ΤΟΤΕ' });
  const big = 'Αλγόριθμος α\n' + 'x ← 1\n'.repeat(50000) + 'Τέλος α';
  assert.equal(text.formatIndent(big, 'pseudo').text.split('\n').length, 50002);
});
