// The editor's vocabulary, its word folding and the highlight scan. Pure: no DOM. The typing aids
// share the vocabulary, the folding and the scanner of words, literals and comments.

/** ΓΛΩΣΣΑ's words, in the order completion offers them. */
export const GLOSSA_WORDS = Object.freeze([
  'ΠΡΟΓΡΑΜΜΑ', 'ΣΤΑΘΕΡΕΣ', 'ΜΕΤΑΒΛΗΤΕΣ', 'ΑΚΕΡΑΙΕΣ', 'ΠΡΑΓΜΑΤΙΚΕΣ', 'ΧΑΡΑΚΤΗΡΕΣ', 'ΛΟΓΙΚΕΣ', 'ΑΡΧΗ',
  'ΓΡΑΨΕ', 'ΔΙΑΒΑΣΕ', 'ΑΝ', 'ΤΟΤΕ', 'ΑΛΛΙΩΣ_ΑΝ', 'ΑΛΛΙΩΣ', 'ΤΕΛΟΣ_ΑΝ', 'ΓΙΑ', 'ΑΠΟ', 'ΜΕΧΡΙ', 'ΜΕ_ΒΗΜΑ',
  'ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ', 'ΟΣΟ', 'ΕΠΑΝΑΛΑΒΕ', 'ΑΡΧΗ_ΕΠΑΝΑΛΗΨΗΣ', 'ΜΕΧΡΙΣ_ΟΤΟΥ', 'ΚΑΛΕΣΕ',
  'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ', 'ΔΙΑΔΙΚΑΣΙΑ', 'ΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ', 'ΣΥΝΑΡΤΗΣΗ', 'ΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ', 'ΑΚΕΡΑΙΑ',
  'ΠΡΑΓΜΑΤΙΚΗ', 'ΧΑΡΑΚΤΗΡΑΣ', 'ΛΟΓΙΚΗ', 'ΑΛΗΘΗΣ', 'ΨΕΥΔΗΣ', 'Η', 'ΚΑΙ', 'ΟΧΙ', 'ΕΠΙΛΕΞΕ', 'ΠΕΡΙΠΤΩΣΗ',
  'ΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ',
]);

/** Ψευδογλώσσα's words in their canonical spelling, in completion order. */
export const PSEUDO_WORDS = Object.freeze([
  'Αλγόριθμος', 'Δεδομένα', 'Εμφάνισε', 'Εκτύπωσε', 'Γράψε', 'Διάβασε', 'Αντιμετάθεσε', 'Αν', 'τότε',
  'αλλιώς_αν', 'αλλιώς', 'Τέλος_αν', 'Για', 'από', 'μέχρι', 'με_βήμα', 'Τέλος_επανάληψης', 'Όσο',
  'επανάλαβε', 'Αρχή_επανάληψης', 'Μέχρις_ότου', 'Αποτελέσματα', 'Τέλος', 'Αληθής', 'Ψευδής', 'ή', 'και',
  'όχι',
]);

/** The built-in functions, in both languages. */
export const FUNCTION_NAMES = Object.freeze(['Α_Μ', 'Α_Τ', 'Ε', 'ΕΦ', 'ΗΜ', 'ΛΟΓ', 'ΣΥΝ', 'Τ_Ρ', 'Τ_Π', 'Τ_Α']);

/** The operators written as words, in both languages. */
export const OPERATOR_WORDS = Object.freeze(['div', 'mod']);

/**
 * The editor's folding of a word: accents and case never matter («γραψε», «Γράψε», «ΓΡΑΨΕ»).
 * @param {string} word
 */
export function foldWord(word) {
  let folded = foldCache.get(word);
  if (folded === undefined) {
    folded = word.normalize('NFD').replace(/[\u0300-\u036f]/g, '').toUpperCase();
    // A program repeats its words: remember a bounded number of foldings.
    if (foldCache.size > 20000) foldCache.clear();
    foldCache.set(word, folded);
  }
  return folded;
}

/** @type {Map<string, string>} */
const foldCache = new Map();

/** @type {Map<string, Map<string, string>>} */
const keywordMaps = new Map();

/**
 * The mode's words, then the functions, then div and mod: folded form → canonical spelling, in
 * that order. ΓΛΩΣΣΑ's for any mode but 'pseudo'.
 * @param {string} mode
 * @returns {Map<string, string>}
 */
export function keywordMap(mode) {
  const key = mode === 'pseudo' ? 'pseudo' : 'glossa';
  let map = keywordMaps.get(key);
  if (!map) {
    map = new Map();
    for (const word of [...(key === 'pseudo' ? PSEUDO_WORDS : GLOSSA_WORDS), ...FUNCTION_NAMES, ...OPERATOR_WORDS]) {
      const folded = foldWord(word);
      if (!map.has(folded)) map.set(folded, word);
    }
    keywordMaps.set(key, map);
  }
  return map;
}

// A word starts with a letter of any script or "_" and goes on over letters, digits and "_".
const WORD_START = /[\p{L}_]/u;
const WORD_PART = /[\p{L}\p{Nd}_]/u;

/**
 * Letters and digits of the scripts programs are written in, decided without a regular
 * expression; undefined for the rest.
 * @param {number} code
 * @returns {'letter' | 'digit' | 'other' | undefined}
 */
function quickClass(code) {
  if (code < 0x80) {
    if ((code >= 0x41 && code <= 0x5a) || (code >= 0x61 && code <= 0x7a) || code === 0x5f) return 'letter';
    return code >= 0x30 && code <= 0x39 ? 'digit' : 'other';
  }
  if ((code >= 0x386 && code <= 0x3ce && code !== 0x387 && code !== 0x38b && code !== 0x38d && code !== 0x3a2)) return 'letter';
  return undefined;
}

/** @param {string} c one UTF-16 code unit or a whole code point */
export function isWordStart(c) {
  const k = c.length === 1 ? quickClass(c.charCodeAt(0)) : undefined;
  return k !== undefined ? k === 'letter' : WORD_START.test(c);
}

/** @param {string} c */
export function isWordPart(c) {
  const k = c.length === 1 ? quickClass(c.charCodeAt(0)) : undefined;
  return k !== undefined ? k !== 'other' : WORD_PART.test(c);
}

/**
 * The code point at `i` as a string (a surrogate pair stays together).
 * @param {string} text
 * @param {number} i
 */
function charAt(text, i) {
  const c = text.charCodeAt(i);
  if (c >= 0xd800 && c <= 0xdbff && i + 1 < text.length) {
    const d = text.charCodeAt(i + 1);
    if (d >= 0xdc00 && d <= 0xdfff) return text.slice(i, i + 2);
  }
  return text[i];
}

/**
 * End of the word that starts at `start` (which must be a word start).
 * @param {string} text
 * @param {number} start
 * @param {number} end the scan's limit
 */
function wordEnd(text, start, end) {
  let i = start + charAt(text, start).length;
  while (i < end) {
    const c = charAt(text, i);
    if (!isWordPart(c)) break;
    i += c.length;
  }
  return i;
}

/**
 * The pieces of one line, as the highlight scan and the typing aids see them. `onPiece` gets the
 * kind ('string', 'comment', 'word' or 'other') and the piece's range. Literals and comments
 * never cross a line end, so any line can be scanned on its own.
 * @param {string} text
 * @param {number} start start of the line (or of a range of whole lines)
 * @param {number} end end of the range (exclusive)
 * @param {boolean} slashComments "//" opens a comment too (Ψευδογλώσσα)
 * @param {(kind: 'string' | 'comment' | 'word' | 'other', from: number, to: number, closed: boolean) => void} onPiece
 *   `closed`: a literal found its closing quote
 */
export function scanCode(text, start, end, slashComments, onPiece) {
  let i = start;
  while (i < end) {
    const c = text[i];
    if (c === '"' || c === "'") {
      let j = i + 1;
      let closed = false;
      while (j < end && text[j] !== '\n') {
        if (text[j] === c) {
          if (j + 1 < end && text[j + 1] === c) { j += 2; continue; }
          j++;
          closed = true;
          break;
        }
        j++;
      }
      onPiece('string', i, j, closed);
      i = j;
    } else if (c === '!' || (slashComments && c === '/' && text[i + 1] === '/')) {
      let j = text.indexOf('\n', i);
      if (j < 0 || j > end) j = end;
      onPiece('comment', i, j, false);
      i = j;
    } else {
      const ch = charAt(text, i);
      if (isWordStart(ch)) {
        const j = wordEnd(text, i, end);
        onPiece('word', i, j, false);
        i = j;
      } else {
        onPiece('other', i, i + ch.length, false);
        i += ch.length;
      }
    }
  }
}

/** @type {Map<string, Set<string>>} */
const wordSets = new Map();

/**
 * The folded words that the mode colours as keywords (ΓΛΩΣΣΑ's set for any mode but 'pseudo').
 * @param {string} mode
 */
export function highlightWordSet(mode) {
  const key = mode === 'pseudo' ? 'pseudo' : 'glossa';
  let set = wordSets.get(key);
  if (!set) {
    set = new Set(keywordMap(key).keys());
    wordSets.set(key, set);
  }
  return set;
}

const ESCAPES = /** @type {Record<string, string>} */ ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' });

/**
 * Start of the line that holds `pos`, and end of the line that holds `end` (before its line feed).
 * @param {string} text
 * @param {number} pos
 * @param {number} [end]
 */
export function lineBounds(text, pos, end = pos) {
  const start = pos > 0 ? text.lastIndexOf('\n', pos - 1) + 1 : 0;
  let stop = text.indexOf('\n', end);
  if (stop < 0) stop = text.length;
  return { start, end: stop };
}

/**
 * Start of the word that ends at `pos` (the longest run before it that begins with a letter or
 * "_" and goes on over letters, digits and "_"), or -1 when there is none.
 * @param {string} text
 * @param {number} pos
 */
export function wordStartBefore(text, pos) {
  let k = pos;
  while (k > 0) {
    const low = text.charCodeAt(k - 1);
    const c = low >= 0xdc00 && low <= 0xdfff && k > 1 ? text.slice(k - 2, k) : text[k - 1];
    if (!isWordPart(c)) break;
    k -= c.length;
  }
  while (k < pos) {
    const c = charAt(text, k);
    if (isWordStart(c)) return k;
    k += c.length;
  }
  return -1;
}

/** @param {string} s */
export function escapeHtml(s) {
  return s.replace(/[&<>"]/g, (c) => ESCAPES[c]);
}

/**
 * The highlight of one line (without its line end).
 * @param {string} line
 * @param {string} mode
 */
export function highlightLineHtml(line, mode) {
  const words = highlightWordSet(mode);
  let html = '';
  let plainFrom = 0;
  /** @param {string} cls @param {number} from @param {number} to */
  const piece = (cls, from, to) => {
    if (plainFrom < from) html += escapeHtml(line.slice(plainFrom, from));
    html += `<span class="${cls}">${escapeHtml(line.slice(from, to))}</span>`;
    plainFrom = to;
  };
  scanCode(line, 0, line.length, mode === 'pseudo', (kind, from, to) => {
    if (kind === 'string') piece('syn-string', from, to);
    else if (kind === 'comment') piece('syn-comment', from, to);
    else if (kind === 'word' && words.has(foldWord(line.slice(from, to)))) piece('syn-keyword', from, to);
  });
  if (plainFrom < line.length) html += escapeHtml(line.slice(plainFrom));
  return html;
}

/**
 * The highlight layer's content for a whole text: keywords, literals and comments in their
 * classes, everything else plain and escaped, and one line end appended so that a final empty
 * line keeps its height.
 * @param {string} source
 * @param {string} mode
 */
export function highlightHtml(source, mode) {
  return source.split('\n').map((line) => highlightLineHtml(line, mode)).join('\n') + '\n';
}
