// The variables panel: the variables of the scope where the run is paused, with the last
// evaluated condition; the call stack of a pause inside subprograms, whose activations can be
// chosen; the values changed since the previous pause of the same activation; and the trace table
// («Πίνακας τιμών») of a run started with it shown, exportable as CSV. Only the visible rows of
// the tables are built (a virtual list between two spacer rows), so huge arrays cost nothing.

import { PREFERENCE_KEYS as KEYS, readPreference, writePreference } from './preferences.js?v=1.0.8';
import { changedNames, expandRows, findRow, valuesByName, visibleRange } from './variable-rows.js?v=1.0.8';
import { TRACE_LIMIT, addTraceBatch, createTrace, traceCsv, traceView } from './trace-table.js?v=1.0.8';

const ROW_HEIGHT = 27;
const MIN_WIDTH = 175;
const MAX_WIDTH = 580;
const DEFAULT_WIDTH = 270;
const EMPTY_TITLE = 'Μεταβλητές';
const CHANGED_TIP = 'Η τιμή άλλαξε από την προηγούμενη παύση';
const TRACE_TIP = 'Πίνακας τιμών: μία γραμμή για κάθε εντολή που εκτελείται, με τις τιμές που αλλάζουν, '
  + 'τη συνθήκη και την έξοδο. Καταγράφεται στις εκτελέσεις που ξεκινούν ενώ είναι ανοιχτός.';
const TRACE_EMPTY = 'Ο πίνακας τιμών καταγράφεται στην επόμενη εκτέλεση.';
const TRACE_FULL = `Η καταγραφή σταμάτησε στις ${TRACE_LIMIT.toLocaleString('el-GR')} γραμμές· η εκτέλεση συνεχίζεται.`;

/**
 * @typedef {import('./variable-rows.js').Snapshot} Snapshot
 * @typedef {{ name: string, line: number, id: number }} StackFrame
 * @typedef {{ render(snapshot: any, line: number, message?: any): void, reset(): void,
 *   updateCondition(line: number, value: string): void, absorb(message: any): void,
 *   runOptions(): { trace?: boolean } }} VariablesPanel
 */

/**
 * @param {string} tag
 * @param {Record<string, string>} [attributes]
 * @param {string} [text]
 */
function make(tag, attributes = {}, text = '') {
  const node = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) node.setAttribute(name, value);
  if (text) node.textContent = text;
  return node;
}

/**
 * @param {unknown} stack
 * @returns {StackFrame[] | null}
 */
function validStack(stack) {
  if (!Array.isArray(stack) || stack.length === 0) return null;
  return stack.map((f) => ({
    name: String(f?.name ?? ''),
    line: Number.isInteger(f?.line) ? f.line : -1,
    id: Number.isInteger(f?.id) ? f.id : -1,
  }));
}

/**
 * Binds the panel; the controller calls the returned functions.
 * @param {any} ctx the controller's context (web/README.md)
 * @returns {VariablesPanel}
 */
export function initVariables(ctx) {
  const shell = /** @type {HTMLElement} */ (ctx.el('workspace-shell'));
  const panel = /** @type {HTMLElement} */ (ctx.el('variables-panel'));
  const title = /** @type {HTMLElement} */ (ctx.el('variables-title'));
  const conditionValue = /** @type {HTMLElement} */ (ctx.el('condition-value'));
  const conditionRow = /** @type {HTMLElement} */ (panel.querySelector('.condition-row'));
  const scroll = /** @type {HTMLElement} */ (ctx.el('variables-scroll'));
  const body = /** @type {HTMLTableSectionElement} */ (ctx.el('variables-body'));
  const toggle = /** @type {HTMLElement} */ (ctx.el('variables-toggle'));
  const divider = /** @type {HTMLElement} */ (ctx.el('variables-divider'));

  // ---- Elements of the call stack and the trace table ----
  const traceToggle = make('button', {
    type: 'button', id: 'trace-toggle', class: 'trace-toggle', title: TRACE_TIP, 'aria-pressed': 'false',
  }, 'Πίνακας τιμών');
  ctx.el('variables-hide').before(traceToggle);

  const stackBox = make('nav', { id: 'call-stack', class: 'call-stack', 'aria-label': 'Στοίβα κλήσεων' });
  stackBox.hidden = true;
  stackBox.append(make('div', { class: 'call-stack-title' }, 'Στοίβα κλήσεων'));
  const stackList = make('ol', { id: 'call-stack-list', class: 'call-stack-list' });
  stackBox.append(stackList);
  scroll.before(stackBox);

  const traceBox = make('div', { id: 'trace-view', class: 'trace-view' });
  traceBox.hidden = true;
  const traceBar = make('div', { class: 'trace-bar' });
  const traceNote = make('span', { id: 'trace-note', class: 'trace-note', role: 'status' });
  const traceExport = /** @type {HTMLButtonElement} */ (make('button', {
    type: 'button', id: 'trace-export', class: 'trace-export',
    title: 'Αποθήκευση του πίνακα τιμών ως αρχείο CSV για λογιστικό φύλλο',
  }, 'Εξαγωγή CSV'));
  traceBar.append(traceNote, traceExport);
  const traceScroll = make('div', { id: 'trace-scroll', class: 'trace-scroll', tabindex: '0' });
  const traceTable = make('table', { class: 'trace-table' });
  const traceHead = make('thead');
  const traceBody = make('tbody', { id: 'trace-body' });
  traceTable.append(traceHead, traceBody);
  traceScroll.append(traceTable);
  traceBox.append(traceBar, traceScroll);
  scroll.after(traceBox);

  // ---- State ----
  /** @type {import('./variable-rows.js').Positions} */
  let positions = { groups: [], total: 0 };
  let conditionText = '';
  let conditionPending = false;
  /** @type {Set<string>} */
  let changed = new Set();
  /** @type {Map<number | string, Map<string, string>>} values last seen per activation */
  const seen = new Map();
  /** @type {StackFrame[] | null} */
  let stack = null;
  let chosenFrame = -1;
  let traceShown = false;
  let traceRecording = false;  // the current run records the trace
  let trace = createTrace();
  /** @type {{ headers: string[], rows: string[][] } | null} */
  let traceRows = null;

  // ---- Virtual list of the variables ----
  function paint() {
    // With no rows the geometry is not read: a forced layout here (after a long program was
    // opened) would cost as much as the field's own.
    const { first, last } = positions.total === 0 ? { first: 0, last: 0 }
      : visibleRange(scroll.scrollTop, scroll.clientHeight, positions.total, ROW_HEIGHT);
    const rows = [spacer(2, first)];
    for (let i = first; i < last; i++) {
      const { name, value } = findRow(positions, i);
      const tr = document.createElement('tr');
      const nameCell = document.createElement('td');
      nameCell.textContent = name;
      const valueCell = document.createElement('td');
      valueCell.className = 'value-cell';
      valueCell.textContent = value;
      valueCell.title = value;
      valueCell.setAttribute('aria-label', value);
      valueCell.tabIndex = 0;
      if (changed.has(name)) {
        tr.className = 'value-changed';
        nameCell.title = CHANGED_TIP;
      }
      tr.append(nameCell, valueCell);
      rows.push(tr);
    }
    rows.push(spacer(2, positions.total - last));
    body.replaceChildren(...rows);
  }

  /** @param {number} columns @param {number} count rows stood in for */
  function spacer(columns, count) {
    const tr = document.createElement('tr');
    tr.className = 'variables-spacer';
    const td = document.createElement('td');
    td.colSpan = columns;
    td.style.height = `${Math.max(0, count) * ROW_HEIGHT}px`;
    tr.append(td);
    return tr;
  }

  /** @param {HTMLElement} cell */
  function showValue(cell) {
    const value = cell.textContent ?? '';
    if (value) window.alert(value);
  }
  body.addEventListener('click', (event) => {
    const cell = /** @type {HTMLElement} */ (event.target).closest?.('td.value-cell');
    if (cell) showValue(/** @type {HTMLElement} */ (cell));
  });
  body.addEventListener('keydown', (event) => {
    const cell = /** @type {HTMLElement} */ (event.target).closest?.('td.value-cell');
    if (cell && (event.key === 'Enter' || event.key === ' ')) {
      event.preventDefault();
      showValue(/** @type {HTMLElement} */ (cell));
    }
  });

  /** @param {HTMLElement} area @param {() => void} draw */
  function repaintOnScroll(area, draw) {
    let scheduled = false;
    area.addEventListener('scroll', () => {
      if (scheduled) return;
      scheduled = true;
      requestAnimationFrame(() => { scheduled = false; draw(); });
    });
  }
  repaintOnScroll(scroll, paint);
  repaintOnScroll(traceScroll, paintTrace);
  window.addEventListener('resize', () => {
    paint();
    if (traceShown) paintTrace();
  });

  // ---- Snapshots ----
  /**
   * Shows a snapshot; `key` names the activation it belongs to, whose previous values decide
   * which cells are marked as changed.
   * @param {Snapshot | null | undefined} snapshot
   * @param {number | string | null} key
   */
  function show(snapshot, key) {
    const shown = snapshot && typeof snapshot === 'object' ? snapshot : { name: '', rows: [] };
    title.textContent = shown.name ? String(shown.name) : EMPTY_TITLE;
    positions = expandRows(shown);
    const now = valuesByName(shown);
    const before = key === null ? undefined : seen.get(key);
    changed = before ? changedNames(before, now) : new Set();
    if (key !== null) seen.set(key, now);
    paint();
  }

  /** @param {any} snapshot @param {number} line @param {any} [message] the "paused" message */
  function render(snapshot, line, message) {
    stack = validStack(message?.stack);
    chosenFrame = stack ? stack.length - 1 : -1;
    // Activations that have ended never come back: forget their values.
    if (stack) {
      const live = new Set(stack.map((f) => f.id));
      for (const key of seen.keys()) if (!live.has(/** @type {number} */ (key))) seen.delete(key);
    }
    const key = stack ? stack[stack.length - 1].id : `scope:${snapshot?.name ?? ''}`;
    show(snapshot, key);
    conditionValue.textContent = conditionPending ? conditionText : '';
    conditionPending = false;
    paintStack();
  }

  function reset() {
    conditionText = '';
    conditionPending = false;
    conditionValue.textContent = '';
    seen.clear();
    stack = null;
    chosenFrame = -1;
    show(null, null);
    paintStack();
    trace = createTrace();
    traceRecording = traceShown;
    traceRows = null;
    if (traceShown) paintTrace();
  }

  /** @param {number} line @param {string} value */
  function updateCondition(line, value) {
    conditionText = String(value ?? '');
    conditionPending = true;
    conditionValue.textContent = conditionText;
  }

  // ---- Call stack ----
  function paintStack() {
    const frames = stack;
    if (!frames || frames.length < 2 || traceShown) {
      stackBox.hidden = true;
      stackList.replaceChildren();
      return;
    }
    stackBox.hidden = false;
    const items = frames.map((frame, index) => {
      const li = document.createElement('li');
      const button = document.createElement('button');
      button.type = 'button';
      button.className = 'call-frame';
      button.dataset.index = String(index);
      button.textContent = `${frame.name} · γρ. ${frame.line + 1}`;
      button.title = index === frames.length - 1
        ? 'Η τρέχουσα κλήση'
        : `Οι μεταβλητές αυτής της κλήσης (περιμένει στη γραμμή ${frame.line + 1})`;
      button.setAttribute('aria-current', index === chosenFrame ? 'true' : 'false');
      li.append(button);
      return li;
    });
    stackList.replaceChildren(...items);
    const current = stackList.querySelector('[aria-current="true"]');
    current?.scrollIntoView({ block: 'nearest' });
  }

  stackList.addEventListener('click', (event) => {
    const button = /** @type {HTMLElement} */ (event.target).closest?.('button.call-frame');
    if (!button || !stack) return;
    const index = Number(/** @type {HTMLElement} */ (button).dataset.index);
    const worker = ctx.state.worker;
    if (!worker || !ctx.state.debugPaused || !Number.isInteger(index)) return;
    worker.post({ type: 'frame', index });
  });

  /** @param {any} message the worker's answer to a "frame" request */
  function onFrame(message) {
    const index = message.index;
    if (!stack || !ctx.state.debugPaused || !Number.isInteger(index) || index < 0 || index >= stack.length) return;
    chosenFrame = index;
    show(message.snapshot, stack[index].id);
    paintStack();
  }

  // ---- Trace table ----
  function paintTrace() {
    if (!traceRows) traceRows = traceView(trace);
    const { headers, rows } = traceRows;
    if (traceHead.childElementCount === 0 || traceHead.dataset.columns !== headers.join('\u0000')) {
      const tr = document.createElement('tr');
      for (const header of headers) tr.append(make('th', { scope: 'col', title: header }, header));
      traceHead.replaceChildren(tr);
      traceHead.dataset.columns = headers.join('\u0000');
    }
    const { first, last } = visibleRange(traceScroll.scrollTop, traceScroll.clientHeight, rows.length, ROW_HEIGHT);
    const out = [spacer(headers.length, first)];
    for (let i = first; i < last; i++) {
      const tr = document.createElement('tr');
      for (const text of rows[i]) {
        const td = document.createElement('td');
        td.textContent = text;
        if (text) td.title = text;
        tr.append(td);
      }
      out.push(tr);
    }
    out.push(spacer(headers.length, rows.length - last));
    traceBody.replaceChildren(...out);
    traceNote.textContent = trace.full ? TRACE_FULL
      : rows.length === 0 ? (traceRecording ? '' : TRACE_EMPTY)
      : `${rows.length.toLocaleString('el-GR')} ${rows.length === 1 ? 'γραμμή' : 'γραμμές'}`;
    traceNote.classList.toggle('trace-full', trace.full);
    traceExport.disabled = rows.length === 0;
  }

  let traceScheduled = false;
  function scheduleTrace() {
    traceRows = null;
    if (!traceShown || traceScheduled) return;
    traceScheduled = true;
    requestAnimationFrame(() => { traceScheduled = false; paintTrace(); });
  }

  /** @param {boolean} on */
  function showTrace(on) {
    traceShown = on;
    traceToggle.setAttribute('aria-pressed', String(on));
    panel.classList.toggle('trace-shown', on);
    traceBox.hidden = !on;
    scroll.hidden = on;
    conditionRow.hidden = on;
    paintStack();
    if (on) {
      traceRows = null;
      paintTrace();
    } else {
      paint();
    }
  }
  traceToggle.addEventListener('click', () => showTrace(!traceShown));

  traceExport.addEventListener('click', () => {
    if (trace.rows.length === 0) return;
    const blob = new Blob([traceCsv(trace)], { type: 'text/csv;charset=utf-8' });
    const url = URL.createObjectURL(blob);
    const link = make('a', { href: url, download: 'πίνακας-τιμών.csv' });
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  });

  /** Every worker message: the trace rows it carries, and the answers to "frame". @param {any} message */
  function absorb(message) {
    if (!message || typeof message !== 'object') return;
    if (message.trace && traceRecording) {
      addTraceBatch(trace, message.trace);
      scheduleTrace();
    }
    if (message.type === 'frame') onFrame(message);
  }

  // ---- Visibility ----
  /** @param {boolean} visible */
  function setVisible(visible) {
    shell.classList.toggle('variables-hidden', !visible);
    toggle.setAttribute('aria-pressed', String(visible));
    writePreference(KEYS.variablesVisible, String(visible));
    window.dispatchEvent(new Event('resize'));
  }
  toggle.addEventListener('click', () => setVisible(shell.classList.contains('variables-hidden')));
  ctx.el('variables-hide').addEventListener('click', () => setVisible(false));

  // ---- Width and divider ----
  let width = DEFAULT_WIDTH;
  /** @param {number} value */
  function setWidth(value) {
    width = Math.min(MAX_WIDTH, Math.max(MIN_WIDTH, Math.round(value)));
    shell.style.setProperty('--variables-width', `${width}px`);
  }
  const savedWidth = Number(readPreference(KEYS.variablesWidth));
  setWidth(Number.isFinite(savedWidth) && savedWidth !== 0 ? savedWidth : DEFAULT_WIDTH);

  /** @type {number | null} */
  let dragging = null;
  divider.addEventListener('pointerdown', (event) => {
    if (event.pointerType === 'mouse' && event.button !== 0) return;
    // No text selection while dragging; the divider still takes the focus, for its keys.
    event.preventDefault();
    divider.focus();
    dragging = event.pointerId;
    divider.setPointerCapture(event.pointerId);
  });
  divider.addEventListener('pointermove', (event) => {
    if (dragging !== event.pointerId) return;
    setWidth(shell.getBoundingClientRect().right - event.clientX);
    window.dispatchEvent(new Event('resize'));
  });
  divider.addEventListener('pointerup', (event) => {
    if (dragging !== event.pointerId) return;
    dragging = null;
    writePreference(KEYS.variablesWidth, String(width));
  });
  divider.addEventListener('pointercancel', (event) => {
    if (dragging === event.pointerId) dragging = null;
  });
  divider.addEventListener('keydown', (event) => {
    if (event.key === 'ArrowLeft') setWidth(width + 20);
    else if (event.key === 'ArrowRight') setWidth(width - 20);
    else return;
    event.preventDefault();
  });

  // ---- Start ----
  setVisible(readPreference(KEYS.variablesVisible) !== 'false');
  show(null, null);

  return {
    render,
    reset,
    updateCondition,
    absorb,
    runOptions: () => (traceShown ? { trace: true, stack: true } : { stack: true }),
  };
}
