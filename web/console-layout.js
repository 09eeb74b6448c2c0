// The console: the output area holds one text piece per output message and per echoed input
// value, and at most one inline input field, always last. Typing into that field looks like
// writing in the console itself.

/**
 * The text a "write" message shows. The final space of an ordinary write only marks that its
 * line goes on, so a prompt such as 'Δώσε: ' followed by a read shows the answer right after the
 * colon; a data prompt ("α = ", group "data") keeps its space.
 * @param {{ text?: string, newline?: boolean, group?: string }} message
 * @returns {string}
 */
export function displayWriteText(message) {
  const text = message.text == null ? '' : String(message.text);
  if (!message.group && message.newline === false && text.endsWith(' ')) return text.slice(0, -1);
  return text;
}

/** Accessible names of the inline field by the kind of request. */
const FIELD_NAMES = /** @type {Record<string, string>} */ ({
  enter: 'Πάτησε Enter για συνέχεια',
  data: 'Δεδομένο',
});

/**
 * @typedef {Object} ConsoleView
 * @property {() => number} length characters in the console, without the inline field's content
 * @property {(message: { text?: string, newline?: boolean, group?: string }) => void} write
 * @property {(value: string, kind: string) => void} echo
 * @property {(kind: string, submit: (value: string) => void) => void} ask shows the inline field
 * @property {() => void} removeField
 * @property {() => boolean} hasField
 * @property {() => void} focusField
 * @property {() => void} clear
 */

/**
 * Binds the console to the output area.
 * @param {HTMLElement} output
 * @param {() => void} [onChange] called after changes, once per repaint (the output gutter follows)
 * @returns {ConsoleView}
 */
export function createConsole(output, onChange = () => {}) {
  // Observers (the output gutter) hear of changes at most once per repaint.
  let changePending = false;
  const changed = () => {
    if (changePending) return;
    changePending = true;
    requestAnimationFrame(() => {
      changePending = false;
      onChange();
    });
  };
  let length = 0;
  /** @type {HTMLInputElement | null} */
  let field = null;

  // Scrolling to the end needs a layout; a burst of output (thousands of messages in one task)
  // scrolls once, at the next repaint, instead of once per piece.
  let scrollPending = false;
  const toEnd = () => {
    if (scrollPending) return;
    scrollPending = true;
    requestAnimationFrame(() => {
      scrollPending = false;
      output.scrollTop = output.scrollHeight;
    });
  };

  /** @param {string} text @param {string} [className] */
  function addPiece(text, className) {
    const piece = document.createElement('span');
    if (className) piece.className = className;
    piece.textContent = text;
    if (field) output.insertBefore(piece, field);
    else output.appendChild(piece);
    length += text.length;
    toEnd();
    changed();
  }

  function removeField() {
    if (!field) return;
    field.remove();
    field = null;
    changed();
  }

  return {
    length: () => length,
    write(message) {
      const text = displayWriteText(message) + (message.newline === false ? '' : '\n');
      const className = message.group === 'data' ? 'output-data'
        : message.group === 'results' ? 'output-results' : undefined;
      addPiece(text, className);
    },
    echo(value, kind) {
      addPiece(value + '\n', kind === 'data' ? 'output-data' : undefined);
    },
    ask(kind, submit) {
      removeField();
      const input = document.createElement('input');
      input.type = 'text';
      input.className = 'console-input';
      input.autocomplete = 'off';
      input.setAttribute('autocapitalize', 'off');
      input.setAttribute('autocorrect', 'off');
      input.spellcheck = false;
      input.setAttribute('aria-label', FIELD_NAMES[kind] || 'Τιμή για τη ΔΙΑΒΑΣΕ');
      input.style.width = '1ch';
      input.addEventListener('input', () => {
        input.style.width = `${Math.max(1, [...input.value].length + 1)}ch`;
      });
      input.addEventListener('keydown', (event) => {
        if (event.key !== 'Enter' || event.isComposing) return;
        event.preventDefault();
        submit(input.value);
      });
      output.appendChild(input);
      field = input;
      toEnd();
      input.focus({ preventScroll: true });
      changed();
    },
    removeField,
    hasField: () => field !== null,
    focusField() { if (field) field.focus({ preventScroll: true }); },
    clear() {
      field = null;
      output.replaceChildren();
      length = 0;
      changed();
    },
  };
}
