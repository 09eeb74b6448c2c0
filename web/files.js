// The user's work: a draft (program and input data) per language, the switch between the
// languages, the two editor tabs, New, Open and Save, and what was last saved, so that unsaved
// work is never thrown away without a question. Decoding, the mode of a file, the input-data
// marker and the bytes of a save are the engine's (text-module.js).

import { loadTextModule } from './text-module.js?v=1.0.8';

/** @typedef {'glossa' | 'pseudo'} Mode */
/** @typedef {{ code: string, input: string }} Pair */

const DISCARD_QUESTION = 'Υπάρχουν μη αποθηκευμένες αλλαγές στον Κώδικα ή στο Αρχείο εισόδου. Να απορριφθούν;';
const TOO_LARGE = 'Το αρχείο ξεπερνά τα 2 MB.';
const CANNOT_OPEN = 'Δεν ήταν δυνατό το άνοιγμα του αρχείου.';
const SAVE_FAILED = 'Η αποθήκευση απέτυχε.';
const HINT_CODE = 'Tab: εσοχή · Ctrl+Enter: εκτέλεση';
const HINT_INPUT = 'Μία τιμή ανά γραμμή · Ctrl+Enter: εκτέλεση';
/** The largest file Open reads (the engine checks the same limit). */
const MAX_FILE_BYTES = 2097152;

/**
 * The record of what was last saved (or opened, or made new) per mode.
 * @param {Mode[]} modes
 */
export function createUnsavedTracker(modes) {
  /** @type {Map<string, Pair>} */
  const clean = new Map(modes.map((m) => [m, { code: '', input: '' }]));
  return {
    /** @param {Mode} mode @param {string} code @param {string} input */
    isDirty: (mode, code, input) => {
      const pair = clean.get(mode);
      return !pair || pair.code !== code || pair.input !== input;
    },
    /** @param {Mode} mode @param {string} code @param {string} input */
    markClean: (mode, code, input) => { clean.set(mode, { code, input }); },
    /** @param {Mode} mode */
    snapshot: (mode) => ({ .../** @type {Pair} */ (clean.get(mode)) }),
  };
}

/**
 * Binds the language buttons, New, Open, Save, the editor tabs and the leave-page question.
 * @param {import('./app.js').Context} ctx
 */
export function initFiles(ctx) {
  const { el, state } = ctx;
  const code = /** @type {HTMLTextAreaElement} */ (el('code'));
  const inputData = /** @type {HTMLTextAreaElement} */ (el('input-data'));
  const chooser = /** @type {HTMLInputElement} */ (el('file'));

  /** @type {Record<Mode, { code: string | null, input: string }>} */
  const drafts = { glossa: { code: null, input: '' }, pseudo: { code: null, input: '' } };
  /** @type {Record<Mode, string>} */
  const fileNames = { glossa: 'programma.kuv', pseudo: 'algorithmos.psg' };
  const tracker = createUnsavedTracker(['glossa', 'pseudo']);

  /** @param {Mode} mode */
  const isDirty = (mode) => mode === state.mode
    ? tracker.isDirty(mode, code.value, inputData.value)
    : tracker.isDirty(mode, drafts[mode].code ?? '', drafts[mode].input);

  /** Asks before the draft of `mode` is thrown away; true to go on. @param {Mode} mode */
  const mayDiscard = (mode) => !isDirty(mode) || window.confirm(DISCARD_QUESTION);

  /** The views follow a text the program put into the fields. */
  const textReplaced = () => {
    ctx.editor.refresh();
    ctx.editor.updatePosition();
  };

  // ---- Modes ----
  /**
   * Keeps the current draft and makes `mode` the current language, its draft in the fields unless
   * the caller puts a text of its own there (Open). The views follow in `chooseMode`, or once
   * the caller's text is in.
   * @param {Mode} mode
   * @param {boolean} [loadDraft]
   */
  const switchMode = (mode, loadDraft = true) => {
    if (mode !== state.mode) {
      ctx.clearExecution();
      ctx.clearBreakpoints();
    }
    drafts[state.mode] = { code: code.value, input: inputData.value };
    state.mode = mode;
    if (loadDraft) {
      code.value = drafts[mode].code ?? '';
      inputData.value = drafts[mode].input;
    }
    for (const id of /** @type {Mode[]} */ (['glossa', 'pseudo'])) {
      el(id).classList.toggle('selected', id === mode);
      el(id).setAttribute('aria-pressed', String(id === mode));
    }
    el('mode-label').textContent = mode === 'glossa' ? 'ΓΛΩΣΣΑ' : 'Ψευδογλώσσα';
  };
  /** @param {Mode} mode */
  const chooseMode = (mode) => {
    if (ctx.isRunning()) return;
    switchMode(mode);
    textReplaced();
  };
  el('glossa').addEventListener('click', () => chooseMode('glossa'));
  el('pseudo').addEventListener('click', () => chooseMode('pseudo'));

  // ---- Editor tabs ----
  /** @param {boolean} input show the input data */
  const showTab = (input) => {
    /** @type {HTMLElement} */ (code.closest('.code-layer')).hidden = input;
    /** @type {HTMLElement} */ (inputData.closest('.input-layer')).hidden = !input;
    inputData.hidden = !input;
    for (const [id, current] of /** @type {[string, boolean][]} */ ([['tab-code', !input], ['tab-input', input]])) {
      el(id).classList.toggle('active', current);
      el(id).setAttribute('aria-selected', String(current));
      el(id).setAttribute('tabindex', current ? '0' : '-1');
    }
    el('editor-hint').textContent = input ? HINT_INPUT : HINT_CODE;
    ctx.editor.updatePosition(false);
    (input ? inputData : code).focus();
  };
  el('tab-code').addEventListener('click', () => showTab(false));
  el('tab-input').addEventListener('click', () => showTab(true));

  // ---- New ----
  el('new').addEventListener('click', () => {
    if (!mayDiscard(state.mode)) return;
    if (ctx.isRunning()) ctx.finish('Διακόπηκε');
    code.value = '';
    inputData.value = '';
    ctx.clearBreakpoints();
    drafts[state.mode] = { code: '', input: '' };
    tracker.markClean(state.mode, '', '');
    state.queuedInput = [];
    state.queuedIndex = 0;
    ctx.clearExecution();
    ctx.setState('Έτοιμο');
    code.focus();
    textReplaced();
  });

  // ---- Open ----
  // Other tools for the language save with these extensions too; their mode comes from the header.
  if (!/\.glo\b/.test(chooser.accept)) chooser.accept += ',.glo,.gls';
  el('open').addEventListener('click', () => {
    if (!ctx.isRunning()) chooser.click();
  });
  chooser.addEventListener('change', () => { void openChosen(); });

  async function openChosen() {
    const file = chooser.files?.[0];
    chooser.value = '';
    if (!file || ctx.isRunning()) return;
    if (file.size > MAX_FILE_BYTES) {
      ctx.report(TOO_LARGE);
      return;
    }
    let bytes;
    let text;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
      text = await loadTextModule();
    } catch {
      ctx.report(CANNOT_OPEN);
      return;
    }
    const opened = text.openSource(bytes, file.name);
    if (!opened.ok) {
      ctx.report(opened.message);
      return;
    }
    if (ctx.isRunning()) return;
    // The question weighs the draft the file replaces: a file of the other language replaces
    // that language's draft, and the current one is kept.
    if (!mayDiscard(opened.mode)) return;

    // The views follow once, for the file's text.
    switchMode(opened.mode, false);
    ctx.clearBreakpoints();
    code.value = opened.code;
    // The caret at the start before the field is focused, so that focusing it does not first
    // scroll a long program to its end, where setting the text leaves the caret.
    code.setSelectionRange(0, 0);
    inputData.value = opened.input;
    ctx.clearExecution();
    fileNames[opened.mode] = file.name;
    tracker.markClean(opened.mode, code.value, inputData.value);
    drafts[opened.mode] = { code: code.value, input: inputData.value };
    showTab(false);

    ctx.setState(opened.windows1253 ? `Άνοιξε ως Windows-1253: ${file.name}` : `Άνοιξε: ${file.name}`);
    code.focus({ preventScroll: true });
    const toTop = () => {
      code.scrollTop = 0;
      code.scrollLeft = 0;
      code.dispatchEvent(new Event('scroll'));
    };
    // At the top before the views follow, which read the scroll position themselves.
    code.scrollTop = 0;
    code.scrollLeft = 0;
    textReplaced();
    requestAnimationFrame(() => { toTop(); requestAnimationFrame(toTop); });
  }

  // ---- Save ----
  el('save').addEventListener('click', () => { void save(); });

  async function save() {
    const mode = state.mode;
    const program = code.value;
    const input = inputData.value;
    const extension = mode === 'pseudo' ? '.psg' : '.kuv';
    try {
      const text = await loadTextModule();
      const bytes = text.encodeSource(program, input);
      const suggested = text.fileNameForDownload(fileNames[mode], extension);
      if (!suggested.ok) throw new Error(suggested.message);
      const name = await saveBytes(text, bytes, suggested.name ?? '', extension);
      if (name === null) return;
      fileNames[mode] = name;
      tracker.markClean(mode, program, input);
    } catch (failure) {
      const message = failure instanceof Error ? failure.message : '';
      ctx.report(message || SAVE_FAILED);
    }
  }

  /**
   * Saves through the platform's save dialog when it has one, else asks for a name and hands
   * the bytes over as a download. The name saved under, or null when the user cancelled.
   * @param {import('./text-module.js').TextModule} text
   * @param {Uint8Array} bytes
   * @param {string} suggested
   * @param {string} extension
   * @returns {Promise<string | null>}
   */
  async function saveBytes(text, bytes, suggested, extension) {
    const picker = /** @type {any} */ (window).showSaveFilePicker;
    if (typeof picker === 'function') {
      let handle;
      try {
        handle = await picker.call(window, {
          suggestedName: suggested,
          types: [{
            description: extension === '.psg' ? 'Αλγόριθμος Ψευδογλώσσας' : 'Πρόγραμμα ΓΛΩΣΣΑΣ',
            accept: { 'text/plain': [extension] },
          }],
        });
      } catch (failure) {
        if (failure instanceof DOMException && failure.name === 'AbortError') return null;
        throw failure;
      }
      const writable = await handle.createWritable();
      try {
        await writable.write(bytes);
        await writable.close();
      } catch (failure) {
        await writable.abort().catch(() => {});
        throw failure;
      }
      return handle.name;
    }
    const answer = window.prompt(`Αποθήκευση ως\nΌνομα αρχείου (${extension}):`, suggested);
    if (answer === null) return null;
    const cleaned = text.fileNameForDownload(answer, extension);
    if (!cleaned.ok) throw new Error(cleaned.message);
    if (cleaned.name === null) return null;
    const url = URL.createObjectURL(new Blob([/** @type {BlobPart} */ (bytes)], { type: 'text/plain' }));
    const link = document.createElement('a');
    link.href = url;
    link.download = cleaned.name;
    link.hidden = true;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 1000);
    return cleaned.name;
  }

  // ---- Leaving the page ----
  window.addEventListener('beforeunload', (event) => {
    if (isDirty('glossa') || isDirty('pseudo')) {
      event.preventDefault();
      event.returnValue = '';
    }
  });

  // ---- Start ----
  code.value = '';
  inputData.value = '';
  textReplaced();
}
