// The highlight scan and the editor's vocabulary, as tables.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  highlightHtml, foldWord, highlightWordSet, GLOSSA_WORDS, PSEUDO_WORDS, FUNCTION_NAMES,
} from '../../web/syntax-highlight.js';

const k = (s) => `<span class="syn-keyword">${s}</span>`;
const str = (s) => `<span class="syn-string">${s}</span>`;
const com = (s) => `<span class="syn-comment">${s}</span>`;

test('highlightHtml colours keywords, literals and comments and escapes markup', () => {
  const cases = [
    // [source, mode, expected]
    ['', 'glossa', '\n'],
    ['ΓΡΑΨΕ 1', 'glossa', `${k('ΓΡΑΨΕ')} 1\n`],
    ['γράψε Γράψε γραψε ΓΡΑΨΕ_1', 'glossa', `${k('γράψε')} ${k('Γράψε')} ${k('γραψε')} ΓΡΑΨΕ_1\n`],
    ['x div 2 mod y', 'glossa', `x ${k('div')} 2 ${k('mod')} y\n`],
    ['x DIV 2', 'pseudo', `x ${k('DIV')} 2\n`],
    ["ΓΡΑΨΕ 'it''s'", 'glossa', `${k('ΓΡΑΨΕ')} ${str("'it''s'")}\n`],
    ["ΓΡΑΨΕ 'abc\nΑΝ", 'glossa', `${k('ΓΡΑΨΕ')} ${str("'abc")}\n${k('ΑΝ')}\n`],
    ['"a\'b" \'c"d\'', 'glossa', `${str('&quot;a\'b&quot;')} ${str('\'c&quot;d\'')}\n`],
    ['"x""y"z', 'glossa', `${str('&quot;x&quot;&quot;y&quot;')}z\n`],
    ['x ! σχόλιο ΑΝ \'q', 'glossa', `x ${com("! σχόλιο ΑΝ 'q")}\n`],
    ["'!' ! a", 'glossa', `${str("'!'")} ${com('! a')}\n`],
    ['// σχόλιο', 'pseudo', `${com('// σχόλιο')}\n`],
    ['// σχόλιο', 'glossa', '// σχόλιο\n'],
    ['x / y', 'pseudo', 'x / y\n'],
    ['1ΑΝ', 'glossa', `1${k('ΑΝ')}\n`],
    ['ΑΝ1 _ΑΝ Α_Τ(x)', 'glossa', `ΑΝ1 _ΑΝ ${k('Α_Τ')}(x)\n`],
    ['a < b & c > "d"', 'glossa', `a &lt; b &amp; c &gt; ${str('&quot;d&quot;')}\n`],
    ['Αλγόριθμος α\nΤέλος α', 'pseudo', `${k('Αλγόριθμος')} α\n${k('Τέλος')} α\n`],
    ['ΑΛΓΟΡΙΘΜΟΣ ΠΡΟΓΡΑΜΜΑ', 'glossa', `ΑΛΓΟΡΙΘΜΟΣ ${k('ΠΡΟΓΡΑΜΜΑ')}\n`],
    ['ΠΡΟΓΡΑΜΜΑ ή', 'pseudo', `ΠΡΟΓΡΑΜΜΑ ${k('ή')}\n`],
    ['ΓΡΑΨΕ', 'other', `${k('ΓΡΑΨΕ')}\n`],
    ['a\n', 'glossa', 'a\n\n'],
    ['αβγ\u{1D400}ΑΝ', 'glossa', 'αβγ\u{1D400}ΑΝ\n'], // a letter outside the basic plane goes on the word
  ];
  for (const [source, mode, expected] of cases) {
    assert.equal(highlightHtml(source, mode), expected, `${JSON.stringify(source)} in ${mode}`);
  }
});

test('the vocabulary: its sizes, its folding and the word sets of the two modes', () => {
  assert.equal(GLOSSA_WORDS.length, 42);
  assert.equal(PSEUDO_WORDS.length, 28);
  assert.equal(FUNCTION_NAMES.length, 10);
  assert.equal(highlightWordSet('glossa').size, 54);
  assert.equal(highlightWordSet('pseudo').size, 40);
  for (const [word, folded] of [['γράψε', 'ΓΡΑΨΕ'], ['Μέχρις_ότου', 'ΜΕΧΡΙΣ_ΟΤΟΥ'], ['ς', 'Σ'], ['ΐ', 'Ι'], ['div', 'DIV']]) {
    assert.equal(foldWord(word), folded);
  }
});
