// Operator symbols in Ψευδογλώσσα: the typed pairs <-, <>, <=, >= become ←, ≠, ≤, ≥.

import { lineBounds, scanCode } from './syntax-highlight.js?v=1.0.8';
import { afterUndo, applyEdits, changedRange, followChanges } from './keywords.js?v=1.0.8';

/** @type {Record<string, string>} */
export const OPERATOR_SYMBOLS = Object.freeze({ '<-': '←', '<>': '≠', '<=': '≤', '>=': '≥' });

/**
 * The rewrites of every operator pair outside literals and "!" comments that overlaps from..to.
 * (A pair inside a "//" comment is converted: only "!" comments are skipped here.)
 * @param {string} text
 * @param {number} from
 * @param {number} to
 * @returns {import('./keywords.js').Edit[]}
 */
export function operatorEdits(text, from, to) {
  const { start, end } = lineBounds(text, from, to);
  /** @type {import('./keywords.js').Edit[]} */
  const edits = [];
  let pairEnd = -1;
  scanCode(text, start, end, false, (kind, a) => {
    if (kind !== 'other' || a < pairEnd) return;
    const symbol = OPERATOR_SYMBOLS[text.slice(a, a + 2)];
    if (symbol === undefined || a + 2 > end) return;
    pairEnd = a + 2;
    if (a < to && a + 2 > from) edits.push({ start: a, end: a + 2, text: symbol });
  });
  return edits;
}

/**
 * Binds the operator symbols to the code field (they act in Ψευδογλώσσα only).
 * @param {HTMLTextAreaElement} field
 * @param {() => string} getMode
 * @param {() => void} onChange the caret line indicator
 */
export function bindOperatorInput(field, getMode, onChange) {
  followChanges(field, ({ before, inputType }) => {
    if (inputType === 'historyUndo') afterUndo(field);
    else if (getMode() === 'pseudo' && inputType !== 'historyRedo') {
      const { from, to } = changedRange(before, field.value);
      if (to > from) applyEdits(field, operatorEdits(field.value, from, to));
    }
    onChange();
  });
}
