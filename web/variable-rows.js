// The variables table's rows, computed on demand: a snapshot's rows become groups (a scalar is
// one row, an array one row per element position), and a row index is found among the groups by
// a halving search. Arrays are never expanded into stored rows, so a Ψευδογλώσσα array of
// 2147483647 positions costs no more than a scalar. No DOM here: Node's test runner tests these.

/**
 * @typedef {{ name: string, value?: string, array?: boolean, dims?: number[],
 *   values?: Array<[number, string] | [number, number, string]> }} SnapshotRow
 * @typedef {{ name: string, rows: SnapshotRow[] }} Snapshot
 * @typedef {{ first: number, count: number, name: string, value: string,
 *   dims: number, cols: number, cells: Map<string, string> | null }} Group
 * @typedef {{ groups: Group[], total: number }} Positions
 */

const MAX_ROWS = Number.MAX_SAFE_INTEGER;  // 2^53 − 1

/** @param {unknown} n */
function isRowCount(n) {
  return typeof n === 'number' && Number.isInteger(n) && n >= 0 && n <= MAX_ROWS;
}

/**
 * Expands a snapshot's rows into groups with their first row index, and counts the rows. An
 * array whose sizes or row count are not whole numbers up to 2^53 − 1 is left out.
 * @param {Snapshot | null | undefined} snapshot
 * @returns {Positions}
 */
export function expandRows(snapshot) {
  /** @type {Group[]} */
  const groups = [];
  let total = 0;
  const rows = snapshot && Array.isArray(snapshot.rows) ? snapshot.rows : [];
  for (const row of rows) {
    const name = String(row.name ?? '');
    if (!row.array) {
      groups.push({ first: total, count: 1, name, value: String(row.value ?? ''), dims: 0, cols: 0, cells: null });
      total += 1;
      continue;
    }
    const sizes = Array.isArray(row.dims) ? row.dims : [];
    const a = sizes[0];
    const b = sizes.length > 1 ? sizes[1] : undefined;
    if (!isRowCount(a)) continue;
    if (b !== undefined && !isRowCount(b)) continue;
    const count = b === undefined ? a : a * b;
    if (!isRowCount(count) || total + count > MAX_ROWS) continue;
    /** @type {Map<string, string>} */
    const cells = new Map();
    for (const entry of Array.isArray(row.values) ? row.values : []) {
      if (entry.length === 3) cells.set(`${entry[0]},${entry[1]}`, String(entry[2]));
      else cells.set(String(entry[0]), String(entry[1]));
    }
    groups.push({ first: total, count, name, value: '', dims: b === undefined ? 1 : 2, cols: b ?? 0, cells });
    total += count;
  }
  return { groups, total };
}

/**
 * The name and value of a row, and its key ("χ", "Α[2]", "Β[1,3]"; the name for scalars).
 * A row index outside every group gives empty texts.
 * @param {Positions} positions
 * @param {number} index
 * @returns {{ name: string, value: string }}
 */
export function findRow(positions, index) {
  const { groups } = positions;
  let lo = 0;
  let hi = groups.length - 1;
  while (lo <= hi) {
    const mid = (lo + hi) >>> 1;
    const g = groups[mid];
    if (index < g.first) hi = mid - 1;
    else if (index >= g.first + g.count) lo = mid + 1;
    else return rowOf(g, index - g.first);
  }
  return { name: '', value: '' };
}

/**
 * @param {Group} g
 * @param {number} n position inside the group
 */
function rowOf(g, n) {
  if (!g.cells) return { name: g.name, value: g.value };
  const key = g.dims === 1 ? String(n + 1) : `${Math.floor(n / g.cols) + 1},${(n % g.cols) + 1}`;
  return { name: `${g.name}[${key}]`, value: g.cells.get(key) ?? '' };
}

/**
 * The values of a snapshot by row name ("χ", "Α[2]", "Β[1,3]"), holding only the rows that
 * have a value: what a later snapshot of the same activation is compared with.
 * @param {Snapshot | null | undefined} snapshot
 * @returns {Map<string, string>}
 */
export function valuesByName(snapshot) {
  /** @type {Map<string, string>} */
  const values = new Map();
  for (const row of snapshot && Array.isArray(snapshot.rows) ? snapshot.rows : []) {
    if (!row.array) {
      if (row.value) values.set(row.name, row.value);
      continue;
    }
    for (const entry of Array.isArray(row.values) ? row.values : []) {
      const key = entry.length === 3 ? `${entry[0]},${entry[1]}` : String(entry[0]);
      values.set(`${row.name}[${key}]`, String(entry[entry.length - 1]));
    }
  }
  return values;
}

/**
 * The names of the rows whose value differs between two snapshots of one activation (a value
 * that appeared, changed or disappeared).
 * @param {Map<string, string>} before
 * @param {Map<string, string>} after
 * @returns {Set<string>}
 */
export function changedNames(before, after) {
  const changed = new Set();
  for (const [name, value] of after) if (before.get(name) !== value) changed.add(name);
  for (const name of before.keys()) if (!after.has(name)) changed.add(name);
  return changed;
}

/**
 * The rows to build for a scroll position: a margin of 6 rows above and up to 14 beyond the
 * visible count.
 * @param {number} scrollTop
 * @param {number} viewHeight
 * @param {number} total
 * @param {number} rowHeight
 */
export function visibleRange(scrollTop, viewHeight, total, rowHeight) {
  const first = Math.min(total, Math.max(0, Math.floor(scrollTop / rowHeight) - 6));
  const last = Math.min(total, first + Math.ceil(viewHeight / rowHeight) + 14);
  return { first, last };
}
