// Keyword completion: a list of the mode's words and the built-in functions that start with the
// word being typed, placed at the caret. Also binds the three typing aids to the code field.

import { foldWord, keywordMap, lineBounds, scanCode, wordStartBefore } from './syntax-highlight.js?v=1.0.8';
import { bindKeywordInput } from './keywords.js?v=1.0.8';
import { bindOperatorInput } from './operators.js?v=1.0.8';

/**
 * The canonical spellings whose folded form starts with the folded prefix, in the order of the
 * mode's map (ΓΛΩΣΣΑ's for any mode but 'pseudo'), at most 9; none for fewer than 2 letters.
 * @param {string} prefix
 * @param {string} mode
 * @returns {string[]}
 */
export function keywordSuggestions(prefix, mode) {
  const folded = foldWord(prefix);
  if (folded.length < 2) return [];
  const out = [];
  for (const [key, word] of keywordMap(mode)) {
    if (key.startsWith(folded)) {
      out.push(word);
      if (out.length === 9) break;
    }
  }
  return out;
}

/**
 * The word that completion would complete at the caret: its start, or -1 when the caret is
 * inside a literal or a comment ("//" too in Ψευδογλώσσα) or no word ends there.
 * @param {string} text
 * @param {number} caret
 * @param {string} mode
 */
export function completionWordStart(text, caret, mode) {
  const { start } = lineBounds(text, caret);
  let inside = false;
  scanCode(text, start, caret, mode === 'pseudo', (kind, a, b, closed) => {
    inside = b === caret && (kind === 'comment' || (kind === 'string' && !closed));
  });
  return inside ? -1 : wordStartBefore(text, caret);
}

/**
 * Binds the completion list to the code field.
 * @param {HTMLTextAreaElement} field
 * @param {HTMLElement} list
 * @param {() => string} getMode
 * @param {() => void} onEdit a completion was inserted
 */
export function bindCompletion(field, list, getMode, onEdit) {
  /** @type {string[]} */
  let choices = [];
  let selected = 0;
  /** @type {ReturnType<typeof setTimeout> | null} */
  let hideTimer = null;

  const hide = () => {
    list.hidden = true;
    choices = [];
  };
  const markSelected = () => {
    list.querySelectorAll('[role="option"]').forEach((item, i) => {
      item.classList.toggle('active', i === selected);
      item.setAttribute('aria-selected', String(i === selected));
      if (i === selected) /** @type {HTMLElement} */ (item).scrollIntoView?.({ block: 'nearest' });
    });
  };

  const refresh = () => {
    if (document.activeElement !== field || field.selectionStart !== field.selectionEnd) return hide();
    const text = field.value;
    const caret = field.selectionEnd;
    const start = completionWordStart(text, caret, getMode());
    if (start < 0) return hide();
    choices = keywordSuggestions(text.slice(start, caret), getMode());
    if (choices.length === 0) return hide();
    selected = 0;
    list.replaceChildren(...choices.map((word, i) => {
      const item = document.createElement('div');
      item.setAttribute('role', 'option');
      item.className = 'completion-item';
      item.textContent = word;
      // Pressing on an option keeps the focus in the field.
      item.addEventListener('mousedown', (event) => event.preventDefault());
      item.addEventListener('click', () => choose(i));
      return item;
    }));
    const style = getComputedStyle(field);
    const lineHeight = parseFloat(style.lineHeight) || 28;
    const lineStart = text.lastIndexOf('\n', caret - 1) + 1;
    let lineIndex = 0;
    for (let i = text.indexOf('\n'); i >= 0 && i < caret; i = text.indexOf('\n', i + 1)) lineIndex++;
    const column = caret - lineStart;
    const top = Math.max(5, Math.min(field.clientHeight - 65, 20 + (lineIndex * lineHeight - field.scrollTop) + lineHeight));
    const left = Math.max(5, Math.min(field.clientWidth - 220, 20 + column * 9 - field.scrollLeft));
    list.style.top = `${top}px`;
    list.style.left = `${left}px`;
    list.hidden = false;
    markSelected();
  };

  /** @param {number} index */
  const choose = (index) => {
    const word = choices[index];
    if (word === undefined) return;
    const caret = field.selectionEnd;
    const start = completionWordStart(field.value, caret, getMode());
    hide();
    if (start < 0) return;
    field.focus();
    field.setSelectionRange(start, caret);
    // insertText puts the choice on the field's undo stack and announces the input itself.
    if (!document.execCommand('insertText', false, word)) {
      field.setRangeText(word, start, caret, 'end');
      field.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'insertReplacementText' }));
    }
    onEdit();
    field.focus();
  };

  field.addEventListener('input', refresh);
  field.addEventListener('click', refresh);
  field.addEventListener('focus', () => {
    if (hideTimer !== null) clearTimeout(hideTimer);
    hideTimer = null;
  });
  field.addEventListener('blur', () => {
    if (hideTimer !== null) clearTimeout(hideTimer);
    hideTimer = setTimeout(() => { hideTimer = null; hide(); }, 120);
  });
  // Taken at the capture stage so that no other handler of the field sees the keys the list uses.
  field.addEventListener('keydown', (event) => {
    if (list.hidden || choices.length === 0) return;
    const key = event.key;
    if (key === 'Escape') hide();
    else if (key === 'ArrowDown') { selected = (selected + 1) % choices.length; markSelected(); }
    else if (key === 'ArrowUp') { selected = (selected + choices.length - 1) % choices.length; markSelected(); }
    else if ((key === 'Tab' || key === 'Enter') && !event.ctrlKey && !event.altKey && !event.metaKey) choose(selected);
    else return;
    event.preventDefault();
    event.stopImmediatePropagation();
  }, true);
  hide();
}

/**
 * Binds the typing aids to the code field: operator symbols first, then keyword spelling, then
 * completion.
 * @param {import('./app.js').Context} ctx
 */
export function initTypingAids(ctx) {
  const field = /** @type {HTMLTextAreaElement} */ (ctx.el('code'));
  const getMode = () => ctx.state.mode;
  // A rewrite when the field is left comes without an input event: the views follow it here.
  const changed = () => {
    if (document.activeElement !== field) ctx.editor.refresh();
    ctx.editor.updatePosition();
  };
  // The operator aid runs first and the keyword aid after it on every input: the indicator
  // follows once, after both.
  bindOperatorInput(field, getMode, () => {});
  bindKeywordInput(field, getMode, changed);
  const list = ctx.el('completion-list');
  list.setAttribute('role', 'listbox');
  bindCompletion(field, list, getMode, () => ctx.onCompletionAccepted());
}
