// The trace table («Πίνακας τιμών») as the worker records it: one row per executed statement
// with its line, the variables that took a new value, the condition evaluated and the text
// written. Columns arrive as the run meets them, each with an order key (scope, declaration,
// first change of an element), and are shown sorted by it: the variables in the order of their
// declaration, an array element next to its array. No DOM here: Node's test runner tests these.

/**
 * @typedef {{ name: string, order: number[] }} TraceColumn
 * @typedef {{ line: number, cells?: Array<[number, string]>, condition?: string, output?: string }} TraceRow
 * @typedef {{ columns?: TraceColumn[], rows?: TraceRow[], full?: boolean }} TraceBatch
 * @typedef {{ columns: TraceColumn[], rows: TraceRow[], full: boolean }} Trace
 */

export const TRACE_LIMIT = 10000;

/** @returns {Trace} */
export function createTrace() {
  return { columns: [], rows: [], full: false };
}

/**
 * Adds a batch from the worker (the `trace` field of its messages). Columns are numbered in the
 * order they arrive, across batches.
 * @param {Trace} trace
 * @param {TraceBatch | null | undefined} batch
 */
export function addTraceBatch(trace, batch) {
  if (!batch || typeof batch !== 'object') return;
  for (const column of Array.isArray(batch.columns) ? batch.columns : [])
    trace.columns.push({ name: String(column.name ?? ''), order: Array.isArray(column.order) ? column.order : [] });
  for (const row of Array.isArray(batch.rows) ? batch.rows : []) {
    if (trace.rows.length >= TRACE_LIMIT) break;
    trace.rows.push(row);
  }
  if (batch.full) trace.full = true;
}

/** @param {number[]} a @param {number[]} b */
function compareOrder(a, b) {
  for (let i = 0; i < Math.max(a.length, b.length); i++) {
    const d = (a[i] ?? -1) - (b[i] ?? -1);
    if (d !== 0) return d;
  }
  return 0;
}

/**
 * The table as it is drawn: the headers («Γραμμή», the variables, «Συνθήκη», «Έξοδος») and one
 * list of cell texts per row, only the changed cells filled. Lines are shown one-based.
 * @param {Trace} trace
 * @returns {{ headers: string[], rows: string[][] }}
 */
export function traceView(trace) {
  const order = trace.columns.map((_, i) => i).sort((a, b) =>
    compareOrder(trace.columns[a].order, trace.columns[b].order) || a - b);
  /** @type {number[]} */
  const place = [];
  order.forEach((column, i) => { place[column] = i; });
  const width = order.length + 3;
  const rows = trace.rows.map((row) => {
    const cells = new Array(width).fill('');
    cells[0] = String((Number(row.line) || 0) + 1);
    for (const [column, text] of Array.isArray(row.cells) ? row.cells : [])
      if (place[column] !== undefined) cells[place[column] + 1] = String(text);
    cells[width - 2] = row.condition ? String(row.condition) : '';
    cells[width - 1] = row.output ? String(row.output) : '';
    return cells;
  });
  return { headers: ['Γραμμή', ...order.map((i) => trace.columns[i].name), 'Συνθήκη', 'Έξοδος'], rows };
}

/** @param {string} text */
function csvField(text) {
  return /[",\r\n]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
}

/**
 * The table as CSV text: comma-separated, fields quoted when they hold a comma, a quote or a line
 * end, lines ended by CR LF, and a byte-order mark first so that spreadsheet programs read the
 * Greek letters as UTF-8.
 * @param {Trace} trace
 */
export function traceCsv(trace) {
  const { headers, rows } = traceView(trace);
  return '\uFEFF' + [headers, ...rows].map((cells) => cells.map(csvField).join(',') + '\r\n').join('');
}
