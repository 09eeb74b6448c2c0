// The variables table's rows computed on demand, changed values, the trace table and its CSV,
// and the workspace split, as tables.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { changedNames, expandRows, findRow, valuesByName, visibleRange } from '../../web/variable-rows.js';
import { addTraceBatch, createTrace, traceCsv, traceView, TRACE_LIMIT } from '../../web/trace-table.js';
import { splitFromPosition } from '../../web/layout.js';

const snapshot = {
  name: 'Π',
  rows: [
    { name: 'χ', value: '' },
    { name: 'Α', array: true, dims: [3], values: [[2, '5']] },
    { name: 'Β', array: true, dims: [2, 3], values: [[1, 2, 'α'], [2, 3, 'ΑΛΗΘΗΣ']] },
    { name: 'Κ', array: true, dims: [], values: [] },
    { name: 'Ψ', array: true, dims: [2147483647], values: [[1000000, '7']] },
    { name: 'Ζ', array: true, dims: [2147483647, 2147483647], values: [] },
    { name: 'ω', value: '0.30000000000000004' },
  ],
};

test('expandRows makes one group per scalar and one row per element position', () => {
  const positions = expandRows(snapshot);
  // χ, Α (3), Β (6), Ψ (2147483647), ω; Κ (no value) and Ζ (beyond 2^53 − 1 rows) are left out
  assert.equal(positions.total, 1 + 3 + 6 + 2147483647 + 1);
  assert.deepEqual(positions.groups.map((g) => [g.name, g.first, g.count]),
    [['χ', 0, 1], ['Α', 1, 3], ['Β', 4, 6], ['Ψ', 10, 2147483647], ['ω', 2147483657, 1]]);
  assert.deepEqual(expandRows(null), { groups: [], total: 0 });
  for (const dims of [[-1], [1.5], [3, 'x'], [NaN], [2 ** 53]])
    assert.equal(expandRows({ name: '', rows: [{ name: 'Α', array: true, dims, values: [] }] }).total, 0, String(dims));
});

test('findRow names each row and finds its value by a halving search', () => {
  const positions = expandRows(snapshot);
  const cases = [
    [0, 'χ', ''],
    [1, 'Α[1]', ''], [2, 'Α[2]', '5'], [3, 'Α[3]', ''],
    [4, 'Β[1,1]', ''], [5, 'Β[1,2]', 'α'], [6, 'Β[1,3]', ''], [7, 'Β[2,1]', ''], [9, 'Β[2,3]', 'ΑΛΗΘΗΣ'],
    [10, 'Ψ[1]', ''], [10 + 999999, 'Ψ[1000000]', '7'], [10 + 2147483646, 'Ψ[2147483647]', ''],
    [2147483657, 'ω', '0.30000000000000004'],
    [2147483658, '', ''], [-1, '', ''],
  ];
  for (const [index, name, value] of cases) assert.deepEqual(findRow(positions, index), { name, value }, String(index));
});

test('visibleRange keeps 6 rows above and up to 14 beyond the visible ones', () => {
  assert.deepEqual(visibleRange(0, 270, 100, 27), { first: 0, last: 24 });
  assert.deepEqual(visibleRange(27 * 50, 270, 100, 27), { first: 44, last: 68 });
  assert.deepEqual(visibleRange(27 * 95, 270, 100, 27), { first: 89, last: 100 });
  assert.deepEqual(visibleRange(0, 270, 3, 27), { first: 0, last: 3 });
  assert.deepEqual(visibleRange(27 * 999999, 540, 2147483647, 27), { first: 999993, last: 1000027 });
});

test('changedNames finds values that appeared, changed or disappeared', () => {
  const before = valuesByName({ name: '', rows: [{ name: 'χ', value: '1' }, { name: 'ψ', value: '' },
    { name: 'Α', array: true, dims: [3], values: [[1, '2'], [3, '4']] }] });
  const after = valuesByName({ name: '', rows: [{ name: 'χ', value: '1' }, { name: 'ψ', value: 'α' },
    { name: 'Α', array: true, dims: [3], values: [[1, '5'], [2, '6']] }] });
  assert.deepEqual([...changedNames(before, after)].sort(), ['Α[1]', 'Α[2]', 'Α[3]', 'ψ']);
  assert.equal(changedNames(after, after).size, 0);
});

test('the trace table sorts columns by their order and fills only the changed cells', () => {
  const trace = createTrace();
  addTraceBatch(trace, {
    columns: [{ name: 'i', order: [0, 0, 0] }, { name: 's', order: [0, 1, 0] }],
    rows: [{ line: 5, cells: [[1, '0']] }, { line: 6, cells: [[0, '1']], condition: 'ΑΛΗΘΗΣ' }],
  });
  addTraceBatch(trace, {
    columns: [{ name: 'Α[2]', order: [0, 2, 2] }, { name: 'Α[1]', order: [0, 2, 1] }, { name: 'Π.ν', order: [1, 0, 0] }],
    rows: [{ line: 8, cells: [[2, '3'], [3, '1,5']] }, { line: 9, output: 'Τέλος "x"\nξανά' }],
    full: true,
  });
  assert.deepEqual(traceView(trace), {
    headers: ['Γραμμή', 'i', 's', 'Α[1]', 'Α[2]', 'Π.ν', 'Συνθήκη', 'Έξοδος'],
    rows: [
      ['6', '', '0', '', '', '', '', ''],
      ['7', '1', '', '', '', '', 'ΑΛΗΘΗΣ', ''],
      ['9', '', '', '1,5', '3', '', '', ''],
      ['10', '', '', '', '', '', '', 'Τέλος "x"\nξανά'],
    ],
  });
  assert.equal(trace.full, true);
  assert.equal(traceCsv(trace), '\uFEFFΓραμμή,i,s,Α[1],Α[2],Π.ν,Συνθήκη,Έξοδος\r\n6,,0,,,,,\r\n7,1,,,,,ΑΛΗΘΗΣ,\r\n'
    + '9,,,"1,5",3,,,\r\n10,,,,,,,"Τέλος ""x""\nξανά"\r\n');
  const many = createTrace();
  addTraceBatch(many, { rows: Array.from({ length: TRACE_LIMIT + 5 }, (_, i) => ({ line: i })) });
  assert.equal(many.rows.length, TRACE_LIMIT);
});

test('splitFromPosition keeps the smallest panel and the 12–88% range', () => {
  const cases = [
    // [position, length, stacked, expected]
    [0, 1000, false, 120 / 982],
    [1000, 1000, false, 1 - 120 / 982],
    [500, 1000, false, 491 / 982],
    [0, 400, true, 0.2],  // 20% of 382 px is less than 90 px: the smallest panel is 76.4 px
    [0, 200, true, 0.2],  // smallest 36.4 px
    [0, 100, false, 0.43],  // smallest 35 px of 82: 0.4268…
    [10, 18, false, null],
  ];
  for (const [position, length, stacked, expected] of cases) {
    const got = splitFromPosition(position, length, stacked);
    if (expected === null) assert.equal(got, null);
    else assert.ok(Math.abs(got - expected) < 0.005, `${position}/${length}: ${got} vs ${expected}`);
  }
});
