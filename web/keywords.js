// Keyword spelling: a keyword typed in any case or without accents is rewritten in its canonical
// spelling once the word is complete. The pure part (`keywordEdits`, `changedRange`,
// `mapPosition`) is kept apart from the binding to the code field.

import { isWordPart, keywordMap, foldWord, lineBounds, scanCode, wordStartBefore } from './syntax-highlight.js?v=1.0.8';

/** @typedef {{ start: number, end: number, text: string }} Edit a rewrite of text[start, end) */

/**
 * The rewrites of every keyword outside literals and comments whose spelling differs from the
 * canonical one and that overlaps from..to (starts before `to`, ends after `from`). Only the
 * lines that hold the range are scanned: literals and comments end with their line.
 * @param {string} text
 * @param {string} mode 'glossa' or 'pseudo'; any other mode converts nothing
 * @param {number} from
 * @param {number} to
 * @returns {Edit[]}
 */
export function keywordEdits(text, mode, from, to) {
  if (mode !== 'glossa' && mode !== 'pseudo') return [];
  const map = keywordMap(mode);
  const { start, end } = lineBounds(text, from, to);
  /** @type {Edit[]} */
  const edits = [];
  scanCode(text, start, end, false, (kind, a, b) => {
    if (kind !== 'word' || a >= to || b <= from) return;
    const word = text.slice(a, b);
    const canonical = map.get(foldWord(word));
    if (canonical !== undefined && canonical !== word) edits.push({ start: a, end: b, text: canonical });
  });
  return edits;
}

/**
 * What one change did to a text: `from` is the length of the common prefix; the common suffix
 * is then taken off both ends without crossing `from`; `to` is where the changed part ends in
 * the new text. Nothing was inserted when `to` equals `from`.
 * @param {string} before
 * @param {string} after
 */
export function changedRange(before, after) {
  const n = Math.min(before.length, after.length);
  let from = 0;
  while (from < n && before.charCodeAt(from) === after.charCodeAt(from)) from++;
  let i = before.length;
  let j = after.length;
  while (i > from && j > from && before.charCodeAt(i - 1) === after.charCodeAt(j - 1)) { i--; j--; }
  return { from, to: j };
}

/**
 * Where a position goes when one edit is made: after the word it moves by the change of
 * length, inside the word to the end of the new spelling.
 * @param {number} pos
 * @param {Edit} edit
 */
export function mapPosition(pos, edit) {
  if (pos >= edit.end) return pos + edit.text.length - (edit.end - edit.start);
  if (pos > edit.start) return edit.start + edit.text.length;
  return pos;
}

/** Set while an aid rewrites the field: the input events its own rewrites fire are not the user's. */
let rewriting = false;
/** @type {{ start: number, original: string }[]} the spellings the last rewrite replaced */
let lastRewrite = [];

/**
 * Applies rewrites from the last to the first as edits of the field's own (so that one undo takes
 * a conversion back), keeping the user's selection where it was, direction included.
 * @param {HTMLTextAreaElement} field
 * @param {Edit[]} edits in text order
 * @param {{ caretAfter?: number }} [options] put the caret here (a position of the new text)
 */
export function applyEdits(field, edits, options = {}) {
  if (edits.length === 0) return;
  let selStart = field.selectionStart;
  let selEnd = field.selectionEnd;
  const direction = field.selectionDirection;
  // insertText edits the focused field only; without the focus the rewrite cannot be undone.
  const undoable = document.activeElement === field;
  lastRewrite = edits.map((e) => ({ start: e.start, original: field.value.slice(e.start, e.end) }));
  rewriting = true;
  try {
    for (let k = edits.length - 1; k >= 0; k--) {
      const edit = edits[k];
      field.setSelectionRange(edit.start, edit.end);
      if (!undoable || !document.execCommand('insertText', false, edit.text)) {
        field.setRangeText(edit.text, edit.start, edit.end);
      }
      selStart = mapPosition(selStart, edit);
      selEnd = mapPosition(selEnd, edit);
    }
  } finally {
    rewriting = false;
  }
  if (options.caretAfter !== undefined) field.setSelectionRange(options.caretAfter, options.caretAfter);
  else field.setSelectionRange(selStart, selEnd, direction ?? 'none');
}

/**
 * After an undo the field selects the text it brought back. When that is the spelling a rewrite
 * had replaced, the caret goes after it instead, so that typing goes on behind «<-» rather than
 * replacing it.
 * @param {HTMLTextAreaElement} field
 */
export function afterUndo(field) {
  const { selectionStart: start, selectionEnd: end } = field;
  if (start === end) return;
  const text = field.value.slice(start, end);
  if (lastRewrite.some((r) => r.start === start && r.original === text)) field.setSelectionRange(end, end);
  lastRewrite = [];
}

/** Whether an aid's own rewrite is in progress. */
export function isRewriting() {
  return rewriting;
}

/**
 * Follows the user's changes of a field: the text before each change (taken before every input
 * and at the start of a composition), the composition state, and what kind of input it was.
 * @param {HTMLTextAreaElement} field
 * @param {(change: { before: string, inputType: string, composed: boolean }) => void} onChange
 *   called after each user input outside a composition, and once at a composition's end
 */
export function followChanges(field, onChange) {
  let before = field.value;
  let composing = false;
  field.addEventListener('beforeinput', () => {
    if (!rewriting && !composing) before = field.value;
  });
  field.addEventListener('compositionstart', () => {
    composing = true;
    before = field.value;
  });
  field.addEventListener('compositionend', () => {
    composing = false;
    onChange({ before, inputType: 'insertCompositionText', composed: true });
    before = field.value;
  });
  field.addEventListener('input', (event) => {
    if (rewriting || composing || /** @type {InputEvent} */ (event).isComposing) return;
    onChange({ before, inputType: /** @type {InputEvent} */ (event).inputType ?? '', composed: false });
    before = field.value;
  });
  return {
    /** The remembered text becomes the field's text (after a rewrite outside an input). */
    remember() { before = field.value; },
    isComposing: () => composing,
  };
}

/**
 * Binds keyword spelling to the code field.
 * @param {HTMLTextAreaElement} field
 * @param {() => string} getMode
 * @param {() => void} onChange the caret line indicator
 */
export function bindKeywordInput(field, getMode, onChange) {
  const follower = followChanges(field, ({ before, inputType }) => {
    if (inputType === 'historyUndo' || inputType === 'historyRedo') {
      if (inputType === 'historyUndo') afterUndo(field);
      onChange();
      return;
    }
    const text = field.value;
    const { from, to } = changedRange(before, text);
    if (to > from) {
      const mode = getMode();
      if (inputType === 'insertFromPaste' || inputType === 'insertFromDrop') {
        applyEdits(field, keywordEdits(text, mode, from, to));
      } else {
        // A delimiter completes the word just before it.
        let scanFrom = from;
        if (!isWordPart(text[from])) {
          const start = wordStartBefore(text, from);
          if (start >= 0) scanFrom = start;
        }
        // A word still being typed at the caret waits for its delimiter, wherever it stands.
        const caret = field.selectionStart === field.selectionEnd ? field.selectionEnd : -1;
        const edits = keywordEdits(text, mode, scanFrom, to).filter((e) => !(e.start < caret && caret <= e.end));
        applyEdits(field, edits);
      }
    }
    onChange();
  });

  // Leaving the field completes the word at the caret.
  field.addEventListener('blur', () => {
    if (follower.isComposing()) return;
    const text = field.value;
    const caret = field.selectionEnd;
    if (field.selectionStart !== caret || isWordPart(text[caret] ?? ' ')) return;
    const start = wordStartBefore(text, caret);
    if (start < 0) return;
    const edits = keywordEdits(text, getMode(), start, caret).filter((e) => e.end === caret);
    if (edits.length !== 1) return;
    applyEdits(field, edits, { caretAfter: edits[0].start + edits[0].text.length });
    follower.remember();
    onChange();
  });
}
