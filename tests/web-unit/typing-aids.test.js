// The pure parts of the typing aids, as tables: keyword and operator rewrites, the change a
// field saw, positions after a rewrite, and completion's suggestions and word.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { keywordEdits, changedRange, mapPosition } from '../../web/keywords.js';
import { operatorEdits } from '../../web/operators.js';
import { keywordSuggestions, completionWordStart } from '../../web/completion.js';

/** Applies edits from last to first, as the field does. */
const apply = (text, edits) => edits.reduceRight((t, e) => t.slice(0, e.start) + e.text + t.slice(e.end), text);

test('keywordEdits rewrites keywords outside literals and comments that overlap the range', () => {
  const cases = [
    // [text, mode, from, to, result]
    ['γραψε ', 'glossa', 0, 6, 'ΓΡΑΨΕ '],
    ['γραψε_1 ', 'glossa', 0, 8, 'γραψε_1 '],
    ['αν χ > 1 τοτε', 'glossa', 0, 13, 'ΑΝ χ > 1 ΤΟΤΕ'],
    ["'αν' ! αν", 'glossa', 0, 9, "'αν' ! αν"],
    ["'it''s αν' αν", 'glossa', 0, 13, "'it''s αν' ΑΝ"],
    ['αλγοριθμος ', 'pseudo', 0, 11, 'Αλγόριθμος '],
    ['ΑΛΛΙΩΣ_ΑΝ τοτε', 'pseudo', 0, 14, 'αλλιώς_αν τότε'],
    ['γραψε div Mod τ_α', 'pseudo', 0, 17, 'Γράψε div mod Τ_Α'],
    ['// αν', 'pseudo', 0, 5, '// Αν'], // only "!" comments are skipped
    ['αν τοτε', 'glossa', 0, 1, 'ΑΝ τοτε'], // only what overlaps
    ['αν τοτε', 'glossa', 2, 3, 'αν τοτε'], // the blank touches neither word
    ['αν\nτοτε\nγραψε', 'glossa', 3, 5, 'αν\nΤΟΤΕ\nγραψε'],
    ['ΓΡΑΨΕ', 'glossa', 0, 5, 'ΓΡΑΨΕ'],
    ['γραψε', 'other', 0, 5, 'γραψε'],
  ];
  for (const [text, mode, from, to, result] of cases) {
    assert.equal(apply(text, keywordEdits(text, mode, from, to)), result, `${text} ${mode} ${from}..${to}`);
  }
});

test('operatorEdits turns the four pairs into symbols, outside literals and "!" comments', () => {
  const cases = [
    ['x <- 1', 0, 6, 'x ← 1'],
    ['a <> b <= c >= d', 0, 16, 'a ≠ b ≤ c ≥ d'],
    ['a <>= b', 0, 7, 'a ≠= b'], // one pair at a time, left to right
    ['a <<- b', 0, 7, 'a <← b'],
    ["'<-' ! <-", 0, 9, "'<-' ! <-"],
    ['x // <-', 0, 7, 'x // ←'],
    ['x <- 1 <- 2', 5, 6, 'x <- 1 <- 2'],
    ['x <- 1 <- 2', 3, 4, 'x ← 1 <- 2'],
    ['x < - 1', 0, 7, 'x < - 1'],
  ];
  for (const [text, from, to, result] of cases) {
    assert.equal(apply(text, operatorEdits(text, from, to)), result, `${text} ${from}..${to}`);
  }
});

test('changedRange finds the inserted part; mapPosition keeps positions in place', () => {
  assert.deepEqual(changedRange('γραψ', 'γραψε'), { from: 4, to: 5 });
  assert.deepEqual(changedRange('aa', 'aaa'), { from: 2, to: 3 });
  assert.deepEqual(changedRange('abc', 'ac'), { from: 1, to: 1 });
  assert.deepEqual(changedRange('x', 'y z'), { from: 0, to: 3 });
  const edit = { start: 2, end: 4, text: 'ΓΡΑΨΕ' };
  assert.deepEqual([0, 2, 3, 4, 9].map((p) => mapPosition(p, edit)), [0, 2, 7, 7, 12]);
});

test('keywordSuggestions: folded prefix, the map order, at most nine, none under two letters', () => {
  const cases = [
    ['ΓΡ', 'glossa', ['ΓΡΑΨΕ']],
    ['γ', 'glossa', []],
    ['τε', 'glossa', ['ΤΕΛΟΣ_ΑΝ', 'ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ', 'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ', 'ΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ',
      'ΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ', 'ΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ']],
    ['Τ_', 'glossa', ['Τ_Ρ', 'Τ_Π', 'Τ_Α']],
    ['Τ_', 'pseudo', ['Τ_Ρ', 'Τ_Π', 'Τ_Α']],
    ['di', 'pseudo', ['div']],
    ['τέ', 'pseudo', ['Τέλος_αν', 'Τέλος_επανάληψης', 'Τέλος']],
    ['ΑΛ', 'other', ['ΑΛΛΙΩΣ_ΑΝ', 'ΑΛΛΙΩΣ', 'ΑΛΗΘΗΣ']],
    ['ΤΕΛΟΣ_ΑΝ', 'glossa', ['ΤΕΛΟΣ_ΑΝ']],
  ];
  for (const [prefix, mode, expected] of cases) assert.deepEqual(keywordSuggestions(prefix, mode), expected, prefix);
  assert.equal(keywordSuggestions('ΑΡ', 'glossa').length <= 9, true);
});

test('completionWordStart: the word at the caret, never inside a literal or comment', () => {
  const cases = [
    // [text, caret, mode, start]
    ['x ΓΡ', 4, 'glossa', 2],
    ['x1ΓΡ', 4, 'glossa', 0],
    ['12ΓΡ', 4, 'glossa', 2],
    ["'ΓΡ", 3, 'glossa', -1],
    ["'a' ΓΡ", 6, 'glossa', 4],
    ['! ΓΡ', 4, 'glossa', -1],
    ['// ΓΡ', 5, 'pseudo', -1],
    ['// ΓΡ', 5, 'glossa', 3],
    ['ΓΡ ', 3, 'glossa', -1],
    ["'x'\nΓΡ", 6, 'glossa', 4],
  ];
  for (const [text, caret, mode, start] of cases) assert.equal(completionWordStart(text, caret, mode), start, text);
});
