// The application controller: starts runs in a fresh execution worker, shows their output and
// input requests in the console, drives the debugger (run, step into, step over, automatic
// stepping, stop), shows pauses and errors, and decides which edits stop a running program.
// It owns the page's state and hands it, with its operations, to the other modules (`ctx`).

import { createConsole } from './console-layout.js?v=1.0.8';
import { createRunWorker, prepareEngine, prepareSpareWorker } from './engine-host.js?v=1.0.8';
import { inputLines } from './input-lines.js?v=1.0.8';
import { readPreference, writePreference } from './preferences.js?v=1.0.8';
import { initEditor } from './editor.js?v=1.0.8';
import { initTypingAids } from './completion.js?v=1.0.8';
import { initFiles } from './files.js?v=1.0.8';
import { initVariables } from './variables.js?v=1.0.8';
import { loadTextModule, formatIndent } from './text-module.js?v=1.0.8';

export const STATUS = Object.freeze({
  ready: 'Έτοιμο',
  running: 'Εκτέλεση…',
  waiting: 'Αναμονή εισόδου',
  done: 'Ολοκληρώθηκε',
  failed: 'Σφάλμα',
  stopped: 'Διακόπηκε',
  outputLimit: 'Διακοπή',
  codeChanged: 'Διακόπηκε λόγω αλλαγής κώδικα',
  inputChanged: 'Διακόπηκε λόγω αλλαγής δεδομένων εισόδου',
});

const OUTPUT_LIMIT = 200000;
const OUTPUT_LIMIT_MESSAGE = 'Η έξοδος ξεπέρασε το όριο της δοκιμαστικής έκδοσης.';
const FILE_ADDRESS_MESSAGE = 'Άνοιξε την εφαρμογή από το ΞΥΦ ή από τον τοπικό διακομιστή.';
const WORKER_FAILURE = 'Αδυναμία φόρτωσης ή εκτέλεσης της εφαρμογής. ';
const AUTO_ON = 'Ⅱ Παύση';
const AUTO_OFF = '▶ Αυτόματα';

/**
 * @typedef {Object} ControllerState
 * @property {import('./engine-host.js').RunWorker | null} worker
 * @property {boolean} debugPaused
 * @property {number} debugDepth
 * @property {string} inputKind
 * @property {boolean} autoStepping
 * @property {ReturnType<typeof setTimeout> | null} autoStepTimer
 * @property {number} autoDelay
 * @property {string[]} queuedInput
 * @property {number} queuedIndex
 * @property {Set<number>} breakpoints
 * @property {'glossa' | 'pseudo'} mode
 */

/**
 * @typedef {Object} EditorApi
 * @property {() => void} refresh redraws the highlight layer and the gutters
 * @property {(announce?: boolean) => void} updatePosition the caret line indicator (announces "kuv:position" unless told not to)
 * @property {() => number[]} rowHeights on-screen height of each logical code line
 * @property {() => void} syncScroll the highlight layer and gutter follow the field's scroll
 * @property {() => void} [refreshOutput] the output gutter follows the console
 */

/**
 * @typedef {Object} VariablesApi
 * @property {(snapshot: any, line: number, message?: any) => void} render
 * @property {() => void} reset
 * @property {(line: number, value: string) => void} updateCondition
 * @property {(message: any) => void} [absorb] sees every worker message (trace rows, call frames)
 * @property {() => object} [runOptions] extra fields of the "run" message (the trace table)
 */

/**
 * @typedef {Object} Context
 * @property {ControllerState} state
 * @property {(id: string) => any} el
 * @property {import('./console-layout.js').ConsoleView} console
 * @property {EditorApi} editor
 * @property {VariablesApi} variables
 * @property {{ formatIndent: (text: string, mode: string) => { ok: boolean, text?: string } }} text
 * @property {(status: string) => void} finish
 * @property {() => void} clearExecution
 * @property {(message: string, line?: number | null) => void} report
 * @property {(line: number) => void} onToggleBreakpoint
 * @property {() => void} clearBreakpoints
 * @property {() => void} onCodeEdited
 * @property {() => void} onCompletionAccepted
 * @property {() => boolean} isRunning
 * @property {(status: string) => void} setState
 * @property {(text: string) => void} setCode replaces the code without counting as an edit
 * @property {(debug: boolean) => void} startExecution
 * @property {(kind: string) => void} resumeDebug
 * @property {(send: (message: object) => void) => void} [onWorkerCreated] extra set-up messages
 * @property {(message: any) => boolean} [onExtraMessage] messages beyond the basic protocol
 */

/** Starts the controller and, through it, the editor, typing aids, files and variables panel. */
export function startApp() {
  /** @param {string} id */
  const el = (id) => /** @type {any} */ (document.getElementById(id));
  const code = /** @type {HTMLTextAreaElement} */ (el('code'));
  const inputData = /** @type {HTMLTextAreaElement} */ (el('input-data'));
  const fileAddress = Boolean(/** @type {any} */ (window).kuvFileAddress);

  /** @type {ControllerState} */
  const state = {
    worker: null,
    debugPaused: false,
    debugDepth: 0,
    inputKind: 'read',
    autoStepping: false,
    autoStepTimer: null,
    autoDelay: 500,
    queuedInput: [],
    queuedIndex: 0,
    breakpoints: new Set(),
    mode: 'glossa',
  };

  /** @type {Context} */
  const ctx = /** @type {any} */ ({ state, el });
  ctx.console = createConsole(el('output'), () => ctx.editor.refreshOutput?.());
  ctx.text = { formatIndent };
  ctx.isRunning = () => state.worker !== null;

  // ---- Control states ----
  /** @param {string} status */
  function setState(status) {
    el('status').textContent = status;
    const running = state.worker !== null;
    const busy = running && !state.debugPaused;
    el('run').disabled = busy;
    el('step-into').disabled = busy;
    el('step-over').disabled = busy;
    el('stop').disabled = !running;
    el('auto-step').disabled = busy && !state.autoStepping;
    for (const id of ['glossa', 'pseudo', 'new', 'open']) el(id).disabled = running;
  }
  ctx.setState = setState;

  // ---- Ending a run, errors ----
  /** @param {string} status */
  function finish(status) {
    setAutoStepping(false);
    if (state.worker) state.worker.terminate();
    state.worker = null;
    state.debugPaused = false;
    ctx.console.removeField();
    setState(status);
    if (!fileAddress) setTimeout(prepareSpareWorker, 0);
  }
  ctx.finish = finish;

  /** Selects one whole line of the code (without its line end) and focuses the field. */
  function selectLine(/** @type {number} */ line) {
    const text = code.value;
    let start = 0;
    for (let i = 0; i < line; i++) {
      const next = text.indexOf('\n', start);
      if (next < 0) { start = text.length; break; }
      start = next + 1;
    }
    let end = text.indexOf('\n', start);
    if (end < 0) end = text.length;
    code.focus({ preventScroll: true });
    code.setSelectionRange(start, end);
  }

  /** @param {string} message @param {number | null} [line] */
  function report(message, line) {
    const valid = typeof line === 'number' && Number.isInteger(line) && line >= 0;
    const box = el('error');
    box.textContent = (valid ? `Γραμμή ${/** @type {number} */ (line) + 1}: ` : '') + message;
    box.hidden = false;
    if (valid) selectLine(/** @type {number} */ (line));
  }
  ctx.report = report;

  function clearExecution() {
    ctx.console.clear();
    el('error').hidden = true;
    el('error').textContent = '';
    ctx.variables.reset();
  }
  ctx.clearExecution = clearExecution;

  // ---- Breakpoints ----
  const announceBreakpoints = () => document.dispatchEvent(new CustomEvent('kuv:breakpoints'));
  /** @param {number} line */
  ctx.onToggleBreakpoint = (line) => {
    if (state.breakpoints.has(line)) state.breakpoints.delete(line);
    else state.breakpoints.add(line);
    announceBreakpoints();
    if (state.worker) state.worker.post({ type: 'breakpoints', lines: [...state.breakpoints] });
  };
  ctx.clearBreakpoints = () => {
    state.breakpoints.clear();
    announceBreakpoints();
  };

  // ---- Formatting ----
  /** Replaces the code without counting as an edit: nothing stops, the views follow. */
  ctx.setCode = (text) => {
    code.value = text;
    ctx.editor.refresh();
    ctx.editor.updatePosition();
  };

  /** Formats the code in the current mode; a failure changes nothing. */
  function formatCode() {
    const before = code.value;
    let result;
    try {
      result = ctx.text.formatIndent(before, state.mode);
    } catch {
      return;
    }
    if (!result || !result.ok || typeof result.text !== 'string' || result.text === before) return;
    const lines = (/** @type {string} */ s) => s.split('\n').length;
    if (lines(result.text) !== lines(before) && state.breakpoints.size > 0) ctx.clearBreakpoints();
    ctx.setCode(result.text);
  }

  // ---- Starting a run ----
  /** @param {boolean} debug */
  function startExecution(debug) {
    ctx.variables.reset();
    if (state.worker) return;
    if (fileAddress) {
      report(FILE_ADDRESS_MESSAGE);
      return;
    }
    formatCode();
    state.queuedInput = inputLines(inputData.value);
    state.queuedIndex = 0;
    ctx.console.clear();
    el('error').hidden = true;
    el('error').textContent = '';
    /** @type {import('./engine-host.js').RunWorker} */
    let worker;
    try {
      worker = createRunWorker(
        (message) => { if (state.worker === worker) handleMessage(message); },
        (description) => {
          if (state.worker !== worker) return;
          report(WORKER_FAILURE + description);
          finish(STATUS.failed);
        });
    } catch (failure) {
      report(failure instanceof Error ? failure.message : String(failure));
      finish(STATUS.failed);
      return;
    }
    state.worker = worker;
    state.debugPaused = false;
    state.debugDepth = 0;
    setState(STATUS.running);
    try {
      ctx.onWorkerCreated?.((message) => worker.post(message));
      const digits = el('decimals').value;
      worker.post({
        type: 'run',
        mode: state.mode,
        debug,
        breakpoints: [...state.breakpoints],
        code: code.value,
        settings: { decimalDigits: digits === 'auto' ? 'auto' : Number(digits) },
        ...ctx.variables.runOptions?.(),
      });
    } catch (failure) {
      report(failure instanceof Error ? failure.message : String(failure));
      finish(STATUS.failed);
    }
  }
  ctx.startExecution = startExecution;

  // ---- Worker messages ----
  /** @param {any} message */
  function handleMessage(message) {
    if (!message || typeof message !== 'object') return;
    ctx.variables.absorb?.(message);
    switch (message.type) {
      case 'write':
        if (ctx.console.length() > OUTPUT_LIMIT) {
          report(OUTPUT_LIMIT_MESSAGE);
          finish(STATUS.outputLimit);
          return;
        }
        ctx.console.write(message);
        return;
      case 'read':
        onRead(message);
        return;
      case 'paused':
        onPaused(message);
        return;
      case 'condition':
        ctx.variables.updateCondition(message.line, message.value);
        return;
      case 'done':
        finish(STATUS.done);
        return;
      case 'error':
        report(String(message.message ?? ''), message.line);
        finish(STATUS.failed);
        return;
      default:
        ctx.onExtraMessage?.(message);
    }
  }

  /** @param {string} value */
  function sendInput(value) {
    if (!state.worker) return;
    state.worker.post({ type: 'input', value });
    setState(STATUS.running);
  }

  /** @param {any} message */
  function onRead(message) {
    const kind = typeof message.kind === 'string' ? message.kind : 'read';
    state.inputKind = kind;
    if (kind !== 'enter' && el('use-input-file').checked && state.queuedIndex < state.queuedInput.length) {
      const value = state.queuedInput[state.queuedIndex++];
      ctx.console.echo(value, kind);
      sendInput(value);
      return;
    }
    ctx.console.ask(kind, (value) => {
      if (!state.worker) return;
      ctx.console.removeField();
      ctx.console.echo(value, state.inputKind);
      sendInput(value);
    });
    setState(STATUS.waiting);
  }

  /** @param {any} message */
  function onPaused(message) {
    const line = message.line;
    ctx.variables.render(message.snapshot, line, message);
    state.debugPaused = true;
    state.debugDepth = Number.isInteger(message.depth) ? message.depth : 0;
    setState(`Παύση στη γραμμή ${line + 1}`);
    if (Number.isInteger(line) && line >= 0) selectLine(line);
    revealExecutionLine(line);
    if (state.autoStepping) {
      if (message.breakpoint) setAutoStepping(false);
      else startStepTimer();
    }
  }

  /** Scrolls the code field so that a paused line is comfortably visible. */
  function revealExecutionLine(/** @type {number} */ line) {
    if (!Number.isInteger(line) || line < 0) return;
    const style = getComputedStyle(code);
    const lineHeight = parseFloat(style.lineHeight) || 28;
    const padTop = parseFloat(style.paddingTop) || 0;
    const rows = ctx.editor.rowHeights();
    let top = padTop;
    for (let i = 0; i < line; i++) top += rows[i] ?? lineHeight;
    const height = rows[line] ?? lineHeight;
    const visibleTop = code.scrollTop;
    const visibleHeight = code.clientHeight;
    if (top < visibleTop + lineHeight || top + height > visibleTop + visibleHeight - lineHeight) {
      code.scrollTop = Math.max(0, top - (visibleHeight - height) / 2);
      code.dispatchEvent(new Event('scroll'));
      ctx.editor.syncScroll();
    }
  }

  // ---- Commands ----
  /** @param {string} kind "run", "into" or "over" */
  function resumeDebug(kind) {
    if (kind !== 'into' && state.autoStepping) setAutoStepping(false);
    cancelStepTimer();
    if (!state.worker) {
      startExecution(true);
      return;
    }
    if (!state.debugPaused) return;
    state.debugPaused = false;
    state.worker.post({ type: 'resume', mode: kind, depth: state.debugDepth });
    setState(STATUS.running);
  }
  ctx.resumeDebug = resumeDebug;

  el('run').addEventListener('click', () => {
    setAutoStepping(false);
    if (state.debugPaused) resumeDebug('run');
    else startExecution(false);
  });
  el('step-into').addEventListener('click', () => { setAutoStepping(false); resumeDebug('into'); });
  el('step-over').addEventListener('click', () => { setAutoStepping(false); resumeDebug('over'); });
  el('stop').addEventListener('click', () => finish(STATUS.stopped));
  el('auto-step').addEventListener('click', () => {
    if (state.autoStepping) {
      setAutoStepping(false);
      return;
    }
    if (state.worker && !state.debugPaused) return;
    setAutoStepping(true);
    if (!state.worker) startExecution(true);
    else if (state.debugPaused) startStepTimer();
  });

  // ---- Automatic stepping ----
  function cancelStepTimer() {
    if (state.autoStepTimer !== null) clearTimeout(state.autoStepTimer);
    state.autoStepTimer = null;
  }
  /** @param {boolean} on */
  function setAutoStepping(on) {
    state.autoStepping = on;
    const button = el('auto-step');
    button.textContent = on ? AUTO_ON : AUTO_OFF;
    button.setAttribute('aria-pressed', String(on));
    cancelStepTimer();
    if (state.worker) setState(el('status').textContent);
  }
  function startStepTimer() {
    cancelStepTimer();
    if (!(state.autoStepping && state.worker && state.debugPaused)) return;
    state.autoStepTimer = setTimeout(() => {
      state.autoStepTimer = null;
      if (state.autoStepping && state.worker && state.debugPaused) resumeDebug('into');
    }, state.autoDelay);
  }

  /** @param {number} value @param {boolean} save */
  function setAutoDelay(value, save = true) {
    const n = Math.min(5000, Math.max(100, Math.floor(value / 100 + 0.5) * 100));
    state.autoDelay = n;
    el('auto-delay-slider').value = String(n);
    el('auto-delay-value').textContent = `${n} ms`;
    el('auto-delay-toggle').textContent = `${n} ms ▾`;
    if (save) writePreference('kuv.autoDelay', String(n));
    if (state.autoStepping && state.debugPaused) startStepTimer();
  }
  const savedDelay = readPreference('kuv.autoDelay');
  if (savedDelay !== null && savedDelay.trim() !== '') {
    const n = Number(savedDelay);
    if (Number.isFinite(n) && n >= 100 && n <= 5000) setAutoDelay(n);
  }
  const popup = el('auto-delay-popup');
  const delayToggle = el('auto-delay-toggle');
  /** @param {boolean} open */
  const showPopup = (open) => {
    popup.hidden = !open;
    delayToggle.setAttribute('aria-expanded', String(open));
  };
  delayToggle.addEventListener('click', () => showPopup(popup.hidden));
  el('auto-delay-slider').addEventListener('input', (/** @type {Event} */ event) => {
    setAutoDelay(Number(/** @type {HTMLInputElement} */ (event.target).value));
  });
  document.addEventListener('pointerdown', (event) => {
    if (!popup.hidden && !(/** @type {Element} */ (event.target)).closest?.('.auto-delay')) showPopup(false);
  });

  // ---- Edits during a run ----
  ctx.onCodeEdited = () => {
    if (state.breakpoints.size > 0) ctx.clearBreakpoints();
    if (state.worker) finish(STATUS.codeChanged);
  };
  ctx.onCompletionAccepted = () => {
    if (state.worker) finish(STATUS.codeChanged);
    ctx.editor.updatePosition();
  };
  code.addEventListener('input', () => ctx.onCodeEdited());
  inputData.addEventListener('input', () => {
    if (!state.worker) return;
    if (state.debugPaused) state.queuedInput = inputLines(inputData.value);
    else finish(STATUS.inputChanged);
  });
  el('format-code').addEventListener('click', () => {
    if (state.worker) finish(STATUS.codeChanged);
    formatCode();
    code.focus();
  });

  // ---- Keyboard ----
  document.addEventListener('keydown', (event) => {
    const key = event.key;
    if ((key === 'F7' || key === 'F8' || key === 'F9') && !event.altKey && !event.ctrlKey && !event.metaKey) {
      event.preventDefault();
      el(key === 'F7' ? 'step-into' : key === 'F8' ? 'step-over' : 'run').click();
      return;
    }
    const target = /** @type {Element | null} */ (event.target);
    if (key === 'Enter' && event.ctrlKey && (target === code || target === inputData)) {
      event.preventDefault();
      el('run').click();
    }
  });
  code.addEventListener('keydown', (event) => {
    if (event.key !== 'Tab' || event.ctrlKey || event.altKey || event.metaKey) return;
    if (!el('completion-list').hidden) return;
    event.preventDefault();
    if (state.worker) finish(STATUS.codeChanged);
    // insertText keeps the edit on the field's undo stack; the input event it fires counts
    // the indentation as an edit of the code.
    if (!document.execCommand('insertText', false, '  ')) {
      code.setRangeText('  ', code.selectionStart, code.selectionEnd, 'end');
      ctx.onCodeEdited();
      ctx.editor.refresh();
    }
    ctx.editor.updatePosition();
  });

  // ---- The other parts of the page ----
  ctx.variables = initVariables(ctx);
  ctx.editor = initEditor(ctx);
  initTypingAids(ctx);
  initFiles(ctx);

  setState(STATUS.ready);
  ctx.editor.updatePosition();
  if (!fileAddress) {
    prepareEngine();
    prepareSpareWorker();
    loadTextModule().catch(() => {});
  }
  return ctx;
}
