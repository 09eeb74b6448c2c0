// The execution worker (web/worker.js with the WebAssembly engine) driven through its messages,
// in a Node worker thread standing in for the browser's Web Worker. Needs `scripts/build-web`.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('path');
const { Worker } = require('worker_threads');

const ROOT = path.join(__dirname, '..', '..');
const SHIM = path.join(__dirname, 'worker_shim.js');
const SCRIPT = path.join(ROOT, 'web', 'worker.js');

function startWorker() {
  const worker = new Worker(SHIM, { workerData: { script: SCRIPT } });
  const received = [];
  let wake = null;
  const push = (m) => {
    received.push(m);
    if (wake) wake();
  };
  worker.on('message', push);
  worker.on('error', (error) => push({ type: 'worker failure', error }));
  return {
    worker,
    received,
    post: (m) => worker.postMessage(m),
    // The next message after the first `seen`, waiting up to 20 s.
    async message(seen) {
      const deadline = Date.now() + 20000;
      while (received.length <= seen) {
        await new Promise((resolve) => {
          wake = resolve;
          setTimeout(resolve, Math.max(0, deadline - Date.now()));
        });
        wake = null;
        if (Date.now() >= deadline && received.length <= seen) throw new Error('no message from the worker');
      }
      return received[seen];
    },
  };
}

// Runs one program; `answer(message)` gives the messages to send back (or nothing). Resolves
// with every message up to and including "done" or "error".
async function converse(run, answer = () => [], setup = () => {}, { settle = 50 } = {}) {
  const w = startWorker();
  try {
    setup(w);
    w.post(run);
    for (let seen = 0; ; seen++) {
      const m = await w.message(seen);
      if (m.type === 'worker failure') throw m.error;
      for (const reply of answer(m) || []) w.post(reply);
      if (m.type === 'done' || m.type === 'error') {
        // Nothing follows the end of a run.
        await new Promise((resolve) => setTimeout(resolve, settle));
        assert.equal(w.received.length, seen + 1, 'messages after the end of the run');
        return w.received;
      }
    }
  } finally {
    await w.worker.terminate();
  }
}

const glossa = (code, extra = {}) => ({ type: 'run', code, mode: 'glossa', debug: false, breakpoints: [],
  settings: { decimalDigits: 'auto' }, ...extra });
const lines = (...rows) => rows.join('\n') + '\n';
const pauses = (messages) => messages.filter((m) => m.type === 'paused').map((m) => `${m.line}@${m.depth}`);
const withoutConditions = (messages) => messages.filter((m) => m.type !== 'condition');

const ARRAYS = lines(
  'ΠΡΟΓΡΑΜΜΑ Δοκιμή',             // 0
  'ΣΤΑΘΕΡΕΣ',                     // 1
  '  Κ = 3',                      // 2
  "  Λ = 'α'",                    // 3
  'ΜΕΤΑΒΛΗΤΕΣ',                   // 4
  '  ΑΚΕΡΑΙΕΣ: χ, ψ',             // 5
  '  ΠΡΑΓΜΑΤΙΚΕΣ: Π[4], Τ[2, 3]', // 6
  'ΑΡΧΗ',                         // 7
  '  χ <- Κ',                     // 8
  '  Π[3] <- 1.5',                // 9
  '  Π[1] <- 2',                  // 10
  '  Τ[2, 1] <- 4',               // 11
  '  Τ[1, 3] <- 5',               // 12
  '  ψ <- χ + 1',                 // 13
  'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ',           // 14
);

const CALL = lines(
  'ΠΡΟΓΡΑΜΜΑ Κλήση',      // 0
  'ΜΕΤΑΒΛΗΤΕΣ',           // 1
  '  ΑΚΕΡΑΙΕΣ: α',        // 2
  'ΑΡΧΗ',                 // 3
  '  α <- 5',             // 4
  '  ΚΑΛΕΣΕ Διπλό(α)',    // 5
  '  ΓΡΑΨΕ α',            // 6
  'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ',   // 7
  '',                     // 8
  'ΔΙΑΔΙΚΑΣΙΑ Διπλό(ν)',  // 9
  'ΣΤΑΘΕΡΕΣ',             // 10
  '  ΠΟΛ = 2',            // 11
  'ΜΕΤΑΒΛΗΤΕΣ',           // 12
  '  ΑΚΕΡΑΙΕΣ: ν, τ',     // 13
  'ΑΡΧΗ',                 // 14
  '  τ <- ν * ΠΟΛ',       // 15
  '  ν <- τ',             // 16
  'ΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ',    // 17
);

const READ = lines(
  'ΠΡΟΓΡΑΜΜΑ Είσοδος',     // 0
  'ΜΕΤΑΒΛΗΤΕΣ',            // 1
  '  ΑΚΕΡΑΙΕΣ: α',         // 2
  'ΑΡΧΗ',                  // 3
  '  ΔΙΑΒΑΣΕ α',           // 4
  '  α <- α + 1',          // 5
  "  ΓΡΑΨΕ 'α = ', α",     // 6
  '  ΔΙΑΒΑΣΕ',             // 7
  'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ',    // 8
);

test('a debug run pauses first at the header, at depth 0, with the program scope', async () => {
  const messages = await converse(glossa(ARRAYS, { debug: true }),
    (m) => (m.type === 'paused' ? [{ type: 'resume', mode: 'run' }] : []));
  assert.deepEqual(withoutConditions(messages).map((m) => m.type), ['paused', 'done']);
  assert.deepEqual(messages[0], {
    type: 'paused', line: 0, depth: 0, breakpoint: false,
    snapshot: {
      name: 'Δοκιμή',
      rows: [
        { name: 'Κ', value: '3' },
        { name: 'Λ', value: 'α' },
        { name: 'χ', value: '' },
        { name: 'ψ', value: '' },
        { name: 'Π', array: true, dims: [4], values: [] },
        { name: 'Τ', array: true, dims: [2, 3], values: [] },
      ],
    },
  });
  assert.deepEqual(messages.at(-1), { type: 'done' });
});

test('stepping into every statement shows array elements in index order', async () => {
  const messages = await converse(glossa(ARRAYS, { debug: true }),
    (m) => (m.type === 'paused' ? [{ type: 'resume' }] : []));  // mode absent: "into"
  assert.deepEqual(pauses(messages), ['0@0', '8@1', '9@1', '10@1', '11@1', '12@1', '13@1', '14@1']);
  const last = messages.filter((m) => m.type === 'paused').at(-1);
  assert.deepEqual(last.snapshot.rows.slice(4), [
    { name: 'Π', array: true, dims: [4], values: [[1, '2'], [3, '1.5']] },
    { name: 'Τ', array: true, dims: [2, 3], values: [[1, 3, '5'], [2, 1, '4']] },
  ]);
});

test('stepping over from the header runs to the end', async () => {
  const messages = await converse(glossa(ARRAYS, { debug: true }),
    (m) => (m.type === 'paused' ? [{ type: 'resume', mode: 'over', depth: m.depth }] : []));
  assert.deepEqual(pauses(messages), ['0@0']);
  assert.equal(messages.at(-1).type, 'done');
});

test('a plain run pauses at a breakpoint on the third statement and runs on to the end', async () => {
  const messages = await converse(glossa(ARRAYS, { breakpoints: [10] }),
    (m) => (m.type === 'paused' ? [{ type: 'resume', mode: 'run' }] : []));
  assert.deepEqual(withoutConditions(messages).map((m) => m.type), ['paused', 'done']);
  assert.equal(messages[0].line, 10);
  assert.equal(messages[0].depth, 1);
  assert.equal(messages[0].breakpoint, true);
});

test('stepping into a call reaches the procedure header one level deeper, with its scope', async () => {
  const messages = await converse(glossa(CALL, { debug: true }),
    (m) => (m.type === 'paused' ? [{ type: 'resume', mode: m.line === 15 ? 'run' : 'into', depth: m.depth }] : []));
  assert.deepEqual(pauses(messages), ['0@0', '4@1', '5@1', '9@2', '15@2']);
  const header = messages.filter((m) => m.type === 'paused')[3];
  assert.deepEqual(header.snapshot, {
    name: 'Διπλό',
    rows: [{ name: 'ν', value: '' }, { name: 'τ', value: '' }, { name: 'ΠΟΛ', value: '2' }],
  });
  const body = messages.filter((m) => m.type === 'paused')[4];
  assert.deepEqual(body.snapshot.rows[0], { name: 'ν', value: '5' });
  assert.deepEqual(messages.find((m) => m.type === 'write'), { type: 'write', text: '10', newline: true });
});

test('a breakpoint set while the program waits for input takes effect at the next offer', async () => {
  const messages = await converse(glossa(READ), (m) => {
    if (m.type === 'read' && m.kind === 'read') return [{ type: 'breakpoints', lines: [6] }, { type: 'input', value: '41' }];
    if (m.type === 'read') return [{ type: 'input', value: '' }];
    if (m.type === 'paused') return [{ type: 'resume', mode: 'run' }];
    return [];
  });
  assert.deepEqual(withoutConditions(messages), [
    { type: 'read', kind: 'read', line: 4 },
    { type: 'paused', line: 6, depth: 1, breakpoint: true,
      snapshot: { name: 'Είσοδος', rows: [{ name: 'α', value: '42' }] } },
    { type: 'write', text: 'α = 42', newline: true },
    { type: 'read', kind: 'enter', line: 7 },
    { type: 'done' },
  ]);
});

test('a Ψευδογλώσσα data list and results list', async () => {
  const code = lines(
    'Αλγόριθμος Άθροισμα',      // 0
    'Δεδομένα // α, β //',      // 1
    'σ <- α + β',               // 2
    'Αποτελέσματα // σ, α //',  // 3
    'Τέλος',                    // 4
  );
  const answers = ['2', '3.5'];
  const messages = await converse({ type: 'run', code, mode: 'pseudo', debug: false, settings: { decimalDigits: 2 } },
    (m) => (m.type === 'read' ? [{ type: 'input', value: answers.shift() }] : []));
  assert.deepEqual(withoutConditions(messages), [
    { type: 'write', text: 'Είσοδος δεδομένων:', newline: true, group: 'data' },
    { type: 'write', text: 'α = ', newline: false, group: 'data' },
    { type: 'read', kind: 'data', line: 1, name: 'α' },
    { type: 'write', text: 'β = ', newline: false, group: 'data' },
    { type: 'read', kind: 'data', line: 1, name: 'β' },
    { type: 'write', text: 'Έξοδος αποτελεσμάτων:', newline: true, group: 'results' },
    { type: 'write', text: 'σ = 5.50', newline: true, group: 'results' },
    { type: 'write', text: 'α = 2.00', newline: true, group: 'results' },
    { type: 'done' },
  ]);
});

test('errors: conversion without a position, plain without line and column, program errors with both', async () => {
  const conversion = await converse(glossa(READ), (m) => (m.type === 'read' ? [{ type: 'input', value: 'δύο' }] : []));
  assert.deepEqual(conversion.at(-1), {
    type: 'error', line: -1, column: -1,
    message: "Περίμενα να διαβάσω ακέραια τιμή στη μεταβλητή α αλλά έλαβα μη έγκυρη ακέραια τιμή 'δύο'",
    hint: 'Την τιμή τη ζήτησε η ΔΙΑΒΑΣΕ της γραμμής 5.',
  });

  const overflow = lines('ΠΡΟΓΡΑΜΜΑ Υπερχείλιση', 'ΜΕΤΑΒΛΗΤΕΣ', '  ΠΡΑΓΜΑΤΙΚΕΣ: Χ', 'ΑΡΧΗ', '  Χ <- 10.0',
    '  ΓΡΑΨΕ Χ ^ 400', 'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ');
  assert.deepEqual((await converse(glossa(overflow))).at(-1),
    { type: 'error', message: 'Μη πεπερασμένο αριθμητικό αποτέλεσμα.' });

  const divide = lines('ΠΡΟΓΡΑΜΜΑ Διαίρεση', 'ΜΕΤΑΒΛΗΤΕΣ', '  ΑΚΕΡΑΙΕΣ: α', 'ΑΡΧΗ', '  α <- 0', '  ΓΡΑΨΕ 1 / α',
    'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ');
  const failed = (await converse(glossa(divide))).at(-1);
  assert.equal(failed.type, 'error');
  assert.equal(failed.line, 5);
  assert.equal(typeof failed.column, 'number');

  assert.deepEqual((await converse(glossa(ARRAYS, { settings: { decimalDigits: 16 } }))).at(-1),
    { type: 'error', message: 'Τα δεκαδικά πρέπει να είναι από 0 έως 15 ή Αυτόματα.' });
});

test('an error may carry a hint beside its unchanged message; decomposed accents run as composed', async () => {
  const comma = lines('ΠΡΟΓΡΑΜΜΑ Φόρος', 'ΜΕΤΑΒΛΗΤΕΣ', '  ΠΡΑΓΜΑΤΙΚΕΣ: ΔΕΜΑ, Φ', 'ΑΡΧΗ', '  ΔΕΜΑ <- 2',
    '  Φ <- 0,5*ΔΕΜΑ', 'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ');
  assert.deepEqual((await converse(glossa(comma))).at(-1), {
    type: 'error', line: 5, column: 8,
    message: 'Περίμενα ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ στο τέλος του προγράμματος',
    hint: 'Ο δεκαδικός αριθμός γράφεται με τελεία, όχι με κόμμα: «0.5».',
  });
  const undeclared = lines('ΠΡΟΓΡΑΜΜΑ Π', 'ΜΕΤΑΒΛΗΤΕΣ', '  ΑΚΕΡΑΙΕΣ: Άθροισμα', 'ΑΡΧΗ', '  Αθροισα <- 1',
    'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ');
  assert.equal((await converse(glossa(undeclared))).at(-1).hint, 'Μήπως εννοείς «Άθροισμα»;');
  // Without a slip to tell, the message is as it always was.
  const plain = lines('ΠΡΟΓΡΑΜΜΑ Π', 'ΑΡΧΗ', '  ΓΡΑΨΕ 1 +', 'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ');
  assert.deepEqual((await converse(glossa(plain))).at(-1),
    { type: 'error', line: 2, column: 11, message: 'Μη έγκυρος παράγοντας έκφρασης' });
  const decomposed = lines('Αλγόριθμος Α', 'Γράψε 1', 'Τέλος Α').normalize('NFD');
  assert.deepEqual(withoutConditions(await converse({ ...glossa(decomposed), mode: 'pseudo' })).map((m) => m.type),
    ['write', 'done']);
});

test('a built-in that fails on constant arguments fails when it runs, after the output before it', async () => {
  const code = lines('ΠΡΟΓΡΑΜΜΑ Ρίζα', 'ΜΕΤΑΒΛΗΤΕΣ', '  ΠΡΑΓΜΑΤΙΚΕΣ: Χ', 'ΑΡΧΗ', "  ΓΡΑΨΕ 'πριν'", '  Χ <- Τ_Ρ(-1)',
    'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ');
  const messages = await converse(glossa(code));
  assert.deepEqual(messages[0], { type: 'write', text: 'πριν', newline: true });
  assert.equal(messages.at(-1).type, 'error');
  assert.equal(messages.at(-1).line, 5);
});

test('runaway recursion ends with its message, not a crash', async () => {
  const code = lines(
    'ΠΡΟΓΡΑΜΜΑ Ατέρμονη', 'ΑΡΧΗ', '  ΚΑΛΕΣΕ Β(1)', 'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ', '',
    'ΔΙΑΔΙΚΑΣΙΑ Β(ν)', 'ΜΕΤΑΒΛΗΤΕΣ', '  ΑΚΕΡΑΙΕΣ: ν', 'ΑΡΧΗ', '  ΚΑΛΕΣΕ Β(ν + 1)', 'ΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ');
  const last = (await converse(glossa(code))).at(-1);
  assert.equal(last.type, 'error');
  assert.equal(last.message, 'Πάρα πολλές κλήσεις υποπρογραμμάτων η μία μέσα στην άλλη (ατέρμονη αναδρομή;)');
});

test('a pause inside recursion 1,000 calls deep', async () => {
  const code = lines(
    'ΠΡΟΓΡΑΜΜΑ Βάθος',        // 0
    'ΑΡΧΗ',                   // 1
    '  ΚΑΛΕΣΕ Β(1)',          // 2
    'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ',     // 3
    '',                       // 4
    'ΔΙΑΔΙΚΑΣΙΑ Β(ν)',        // 5
    'ΜΕΤΑΒΛΗΤΕΣ',             // 6
    '  ΑΚΕΡΑΙΕΣ: ν',          // 7
    'ΑΡΧΗ',                   // 8
    '  ΑΝ ν < 1000 ΤΟΤΕ',     // 9
    '    ΚΑΛΕΣΕ Β(ν + 1)',    // 10
    '  ΑΛΛΙΩΣ',               // 11
    '    ΓΡΑΨΕ ν',            // 12
    '  ΤΕΛΟΣ_ΑΝ',             // 13
    'ΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ',      // 14
  );
  const steps = [{ mode: 'into' }, { mode: 'over', depth: 1001 }, { mode: 'over', depth: 1000 }, { mode: 'run' }];
  const messages = await converse(glossa(code, { breakpoints: [12] }),
    (m) => (m.type === 'paused' ? [{ type: 'resume', ...steps.shift() }] : []));
  assert.deepEqual(pauses(messages), ['12@1001', '13@1001', '14@1001', '13@1000']);
  const paused = messages.filter((m) => m.type === 'paused');
  assert.deepEqual(paused[0].snapshot, { name: 'Β', rows: [{ name: 'ν', value: '1000' }] });
  assert.deepEqual(paused[3].snapshot.rows, [{ name: 'ν', value: '999' }]);
  assert.deepEqual(messages.filter((m) => m.type === 'write'), [{ type: 'write', text: '1000', newline: true }]);
  assert.equal(messages.at(-1).type, 'done');
});

test('other message types are ignored, and a worker runs one program only', async () => {
  const messages = await converse(glossa(READ), (m) => {
    if (m.type === 'read' && m.kind === 'read') {
      return [{ type: 'stop' }, { type: 'run', code: 'ΠΡΟΓΡΑΜΜΑ Β\n' }, 'text', null, { type: 'input', value: '1' }];
    }
    return m.type === 'read' ? [{ type: 'input', value: '' }] : [];
  }, (w) => w.post({ type: 'input', value: 'before the run' }));
  assert.deepEqual(withoutConditions(messages).map((m) => m.type), ['read', 'write', 'read', 'done']);
  assert.equal(messages[1].text, 'α = 2');
});

test('conditions reach the page, the latest one before each other message', async () => {
  const code = lines(
    'ΠΡΟΓΡΑΜΜΑ Συνθήκες',    // 0
    'ΜΕΤΑΒΛΗΤΕΣ',            // 1
    '  ΑΚΕΡΑΙΕΣ: ι',         // 2
    'ΑΡΧΗ',                  // 3
    '  ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ 3', // 4
    '    ΑΝ ι = 2 ΤΟΤΕ',     // 5
    '      ΓΡΑΨΕ ι',         // 6
    '    ΤΕΛΟΣ_ΑΝ',          // 7
    '  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ',    // 8
    'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ',    // 9
  );
  const messages = await converse(glossa(code));
  assert.deepEqual(messages, [
    { type: 'condition', line: 5, value: 'ΑΛΗΘΗΣ' },
    { type: 'write', text: '2', newline: true },
    { type: 'condition', line: 4, value: 'ΨΕΥΔΗΣ' },
    { type: 'done' },
  ]);
});

// A run that can never pause (no debugging, no breakpoints) makes its offers disarmed; a
// breakpoint on a line past the end arms them. Every message must be the same.
test('armed and disarmed offers run the test programs alike', async () => {
  const fs = require('fs');
  const dir = path.join(ROOT, 'tests', 'programs');
  const names = fs.readdirSync(dir).filter((name) => /\.(kuv|psg)$/.test(name)).sort();
  let compared = 0;
  for (const name of names) {
    const base = path.join(dir, name.replace(/\.(kuv|psg)$/, ''));
    // Options of the terminal runner, or a program that is deliberately missing.
    if (fs.existsSync(`${base}.args`) || !fs.existsSync(path.join(dir, name))) continue;
    const code = fs.readFileSync(path.join(dir, name), 'utf8').split(/^!ArxeioEisodou\s*$/m)[0];
    const run = glossa(code, { mode: name.endsWith('.psg') ? 'pseudo' : 'glossa' });
    // Programs that read are left to the other tests.
    const readsNothing = (m) => {
      if (m.type === 'read') throw new Error('reads');
    };
    const quick = { settle: 0 };
    let plain, instrumented;
    try {
      [plain, instrumented] = await Promise.all([converse(run, readsNothing, undefined, quick),
        converse({ ...run, breakpoints: [1000000] }, readsNothing, undefined, quick)]);
    } catch (e) {
      if (e.message === 'reads') continue;
      throw e;
    }
    assert.deepEqual(plain, instrumented, name);
    compared++;
  }
  assert.ok(compared > 0, "no test programs found");
});

test('the specialised shapes agree with the general form in WebAssembly too', async () => {
  const fs = require('fs');
  const code = fs.readFileSync(path.join(ROOT, 'tests', 'run', 'compiled_pairs.kuv'), 'utf8');
  const messages = await converse(glossa(code));
  assert.equal(messages.at(-1).type, 'done', JSON.stringify(messages.at(-1)));
  const text = messages.filter((m) => m.type === 'write').map((m) => m.text + (m.newline === false ? '' : '\n')).join('');
  const written = text.split('\n').filter((line) => line !== '');
  assert.equal(written.length, 27);
  const words = (part) => part.split(' ').filter((word) => word !== '');
  for (const line of written) {
    const [shaped, general] = line.split('|');
    assert.deepEqual(words(shaped), words(general ?? ''), line);
  }
});

test('a runaway recursion reaches the depth check, armed or not, fully optimised too', () => {
  // Optimised frames are the largest: with every function optimised at once (--no-liftoff), the
  // worker's stack must still hold the deepest allowed recursion, so that the error is the depth
  // check's, with its position, not the stack's.
  const { spawnSync } = require('child_process');
  const code = require('fs').readFileSync(path.join(ROOT, 'tests', 'programs', 'glossa_runaway_procedure.kuv'), 'utf8');
  const script = `
    const { Worker } = require('worker_threads');
    const [shim, worker, code, breakpoints] = JSON.parse(process.argv[1]);
    const w = new Worker(shim, { workerData: { script: worker } });
    w.on('message', (m) => {
      if (m.type !== 'error' && m.type !== 'done') return;
      process.stdout.write(JSON.stringify(m));
      w.terminate();
    });
    w.postMessage({ type: 'run', code, mode: 'glossa', debug: false, breakpoints, settings: {} });`;
  for (const breakpoints of [[], [1000000]]) {
    const child = spawnSync(process.execPath, ['--no-liftoff', '-e', script, JSON.stringify([SHIM, SCRIPT, code, breakpoints])],
      { encoding: 'utf8', timeout: 60000 });
    assert.equal(child.status, 0, child.stderr);
    const end = JSON.parse(child.stdout);
    assert.equal(end.type, 'error');
    assert.equal(end.line, 17, `breakpoints ${JSON.stringify(breakpoints)}: ${child.stdout}`);
  }
});

test('numbers print as their shortest round-trip text', async () => {
  // Values computed the same way in both languages (+, −, ×, / and the square root are exact
  // roundings everywhere).
  const cases = [];
  for (let i = 1; i <= 40; i++) cases.push([`${i} / 7`, i / 7], [`${i} * 0.1`, i * 0.1], [`Τ_Ρ(${i})`, Math.sqrt(i)]);
  cases.push(['0.1 + 0.2', 0.1 + 0.2], ['1 / 3', 1 / 3], ['10 ^ 21', 1e21], ['0.000001', 0.000001],
    ['0.0000001 * 1.5', 0.0000001 * 1.5], ['2 ^ 53', 2 ** 53], ['123456789 * 1000000000000', 123456789 * 1e12],
    ['2 ^ (-1074)', 2 ** -1074], ['(2 - 2 ^ (-52)) * 2 ^ 1023', (2 - 2 ** -52) * 2 ** 1023], ['-1 / 3', -1 / 3]);
  const code = lines('ΠΡΟΓΡΑΜΜΑ Αριθμοί', 'ΑΡΧΗ', ...cases.map(([expression]) => `  ΓΡΑΨΕ ${expression}`),
    'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ');
  const messages = await converse(glossa(code));
  assert.equal(messages.at(-1).type, 'done', JSON.stringify(messages.at(-1)));
  const written = messages.filter((m) => m.type === 'write').map((m) => m.text);
  assert.deepEqual(written, cases.map(([, value]) => String(value)));
});

test('terminating the worker mid-run ends it at once', async () => {
  const code = lines(
    'ΠΡΟΓΡΑΜΜΑ Ατέρμονο',
    'ΜΕΤΑΒΛΗΤΕΣ',
    '  ΑΚΕΡΑΙΕΣ: ι',
    'ΑΡΧΗ',
    '  ι <- 0',
    '  ΓΡΑΨΕ ι',
    '  ΟΣΟ ι >= 0 ΕΠΑΝΑΛΑΒΕ',
    '    ι <- ι + 1',
    '  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ',
    'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ',
  );
  const w = startWorker();
  w.post(glossa(code));
  const first = await w.message(0);
  assert.deepEqual(first, { type: 'write', text: '0', newline: true });
  const started = Date.now();
  const exitCode = await w.worker.terminate();
  assert.equal(typeof exitCode, 'number');
  assert.ok(Date.now() - started < 5000, 'terminate took too long');
  assert.ok(!w.received.some((m) => m.type === 'done' || m.type === 'error'));
});

// The golden programs (tests/programs, the examples among them) through the worker, as the terminal
// runner runs them: 8 decimals unless NAME.args says otherwise, read requests answered first from
// the file's own input data (or --input FILE), then from NAME.stdin, and each answer shown after
// its request, the hint under the error with --hints. The console text and the error must be the
// golden NAME.out and NAME.err exactly. The runner's own affairs are left out: files it cannot
// open and its output limit.
function goldenRun(dir, name) {
  const fs = require('fs');
  const base = path.join(dir, name.replace(/\.(kuv|psg)$/, ''));
  const read = (file) => (fs.existsSync(file) ? fs.readFileSync(file, 'utf8') : null);
  if ((read(`${base}.status`) ?? '0').trim() === '2') return null;
  let mode = name.endsWith('.psg') ? 'pseudo' : 'glossa';
  let decimalDigits = 8;
  let inputFile = null;
  let hints = false;
  const args = (read(`${base}.args`) ?? '').trim().split(/\s+/).filter((a) => a !== '');
  for (let i = 0; i < args.length; i++) {
    if (args[i] === '--glossa' || args[i] === '--pseudo') mode = args[i].slice(2);
    else if (args[i] === '--decimals') decimalDigits = args[++i] === 'auto' ? 'auto' : Number(args[i]);
    else if (args[i] === '--input') inputFile = path.join(dir, args[++i]);
    else if (args[i] === '--hints') hints = true;
    else return null;  // the output limit: the runner's, not the worker's
  }
  // The file in UTF-8, or UTF-16 with its byte-order mark, as the runner opens it.
  const bytes = fs.readFileSync(path.join(dir, name));
  let text;
  if (bytes[0] === 0xff && bytes[1] === 0xfe) text = bytes.subarray(2).toString('utf16le');
  else if (bytes[0] === 0xfe && bytes[1] === 0xff) text = Buffer.from(bytes.subarray(2)).swap16().toString('utf16le');
  else text = bytes.toString('utf8');
  text = text.replace(/^\uFEFF/, '').replace(/\r\n?/g, '\n');
  const lines = text.split('\n');
  const marker = lines.findIndex((line) => line.trim() === '!ArxeioEisodou');
  let code = text;
  let data = '';
  if (marker >= 0) {
    code = lines.slice(0, marker).join('\n').replace(/\n+$/, '');
    data = lines.slice(marker + 1).join('\n');
  }
  if (inputFile) data = read(inputFile).replace(/\r\n?/g, '\n');
  const values = (t) => {
    if (t === '') return [];
    const rows = t.split('\n');
    if (rows.at(-1) === '') rows.pop();
    return rows;
  };
  return {
    run: { type: 'run', code, mode, debug: false, breakpoints: [], settings: { decimalDigits } },
    queued: values(data),
    hints,
    stdin: values((read(`${base}.stdin`) ?? '').replace(/\r\n?/g, '\n')),
    out: read(`${base}.out`) ?? '',
    err: read(`${base}.err`) ?? '',
  };
}

test('the golden programs and the examples run in the worker as their expected text says', async () => {
  const fs = require('fs');
  const dir = path.join(ROOT, 'tests', 'programs');
  // Every example has its golden copy.
  for (const name of fs.readdirSync(path.join(ROOT, 'examples'))) {
    const copy = path.join(dir, `example_${name}`);
    assert.ok(fs.existsSync(copy), `examples/${name} has no golden copy`);
    assert.equal(fs.readFileSync(copy, 'utf8'), fs.readFileSync(path.join(ROOT, 'examples', name), 'utf8'), name);
  }
  const names = fs.readdirSync(dir).filter((name) => /\.(kuv|psg)$/.test(name)).sort();
  let compared = 0;
  for (const name of names) {
    const golden = goldenRun(dir, name);
    if (!golden) continue;
    let out = '';
    let err = '';
    const queued = [...golden.queued];
    const stdin = [...golden.stdin];
    const w = startWorker();
    try {
      w.post(golden.run);
      for (let seen = 0; ; seen++) {
        const m = await w.message(seen);
        if (m.type === 'worker failure') throw m.error;
        if (m.type === 'write') {
          let shown = m.text;
          if (!m.group && m.newline === false && shown.endsWith(' ')) shown = shown.slice(0, -1);
          out += shown + (m.newline === false ? '' : '\n');
        } else if (m.type === 'read') {
          const value = m.kind !== 'enter' && queued.length ? queued.shift() : stdin.shift();
          if (value === undefined) {
            err = `Γραμμή ${m.line + 1}: Δεν υπάρχει άλλη τιμή εισόδου για τη ΔΙΑΒΑΣΕ\n`;
            break;
          }
          out += value + '\n';
          w.post({ type: 'input', value });
        } else if (m.type === 'error') {
          err = (m.line >= 0 ? `Γραμμή ${m.line + 1}: ` : '') + m.message + '\n';
          if (golden.hints && m.hint) err += `Υπόδειξη: ${m.hint}\n`;
          break;
        } else if (m.type === 'done') {
          break;
        }
      }
    } finally {
      await w.worker.terminate();
    }
    assert.equal(out, golden.out, `${name}: console text`);
    assert.equal(err, golden.err, `${name}: error`);
    compared++;
  }
  assert.ok(compared > 100, `only ${compared} golden programs compared`);
});
