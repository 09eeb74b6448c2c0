#!/usr/bin/env node
// Runs a program through the page's execution worker (web/worker.js with the WebAssembly engine
// of build/web) and prints what the console would show, like kyrtavo-run: the benchmarks' way
// of timing the WebAssembly build.
//
//   node bench/wasm-run.js [--thread] [--glossa|--pseudo] [--decimals auto|0..15] PROGRAM_FILE
//
// The worker script runs in this thread, given what a worker scope offers it (self,
// postMessage, onmessage), as a browser's worker runs it: loading and compiling the module
// count, Node's start of a worker thread (about 0.1 s, far more than a browser needs for a
// worker) does not. With --thread it runs in a Node worker thread instead, as the protocol tests
// run it. KUV_WORKER names another worker script to run (another build's worker.js).
//
// The program gets no input: a request for input ends the run with status 1. Exit status: 0
// when the program ends, 1 on a program error, 2 for a bad option or file.
'use strict';

const fs = require('fs');
const path = require('path');

const ROOT = path.join(__dirname, '..');
const USAGE = 'Χρήση: wasm-run.js [--thread] [--glossa|--pseudo] [--decimals auto|0..15] ΑΡΧΕΙΟ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n';

function main(argv) {
  let mode = null;
  let thread = false;
  let digits = 8;  // as kyrtavo-run
  let file = null;
  for (let i = 0; i < argv.length; i++) {
    const arg = argv[i];
    if (arg === '--glossa' || arg === '--pseudo') mode = arg.slice(2);
    else if (arg === '--thread') thread = true;
    else if (arg === '--decimals' && i + 1 < argv.length) {
      const value = argv[++i];
      if (value === 'auto') digits = 'auto';
      else if (/^\d{1,2}$/.test(value) && +value <= 15) digits = +value;
      else return usage();
    } else if (arg.startsWith('-') || file !== null) return usage();
    else file = arg;
  }
  if (file === null) return usage();
  let code;
  try {
    code = fs.readFileSync(file, 'utf8');
  } catch (e) {
    process.stderr.write(`${e.message}\n`);
    process.exit(2);
  }
  // Input data carried after the marker line is not part of the program (and is not used: the
  // program gets no input here).
  const marker = code.search(/^!ArxeioEisodou\s*$/m);
  if (marker >= 0) code = code.slice(0, marker);
  if (mode === null) mode = /\.psg$/i.test(file) ? 'pseudo' : 'glossa';

  const out = [];
  const flush = () => {
    if (out.length) process.stdout.write(out.join(''));
    out.length = 0;
  };
  let stop = () => Promise.resolve();
  const finish = (status) => {
    flush();
    stop().then(() => process.exit(status));
  };
  const receive = (m) => {
    switch (m.type) {
      case 'write': {
        let text = m.text || '';
        // The final space of an ordinary ΓΡΑΨΕ that leaves its line open is not shown.
        if (!m.group && m.newline === false && text.endsWith(' ')) text = text.slice(0, -1);
        out.push(text, m.newline === false ? '' : '\n');
        if (out.length > 4096) flush();
        break;
      }
      case 'read':
        process.stderr.write('Δεν υπάρχει άλλη τιμή εισόδου για τη ΔΙΑΒΑΣΕ\n');
        finish(1);
        break;
      case 'done':
        finish(0);
        break;
      case 'error':
        flush();
        process.stderr.write((m.line >= 0 ? `Γραμμή ${m.line + 1}: ` : '') + m.message + '\n');
        finish(1);
        break;
      default:
        break;
    }
  };
  const script = process.env.KUV_WORKER ? path.resolve(process.env.KUV_WORKER) : path.join(ROOT, 'web', 'worker.js');
  const run = { type: 'run', code, mode, debug: false, breakpoints: [], settings: { decimalDigits: digits } };
  if (thread) {
    const { Worker } = require('worker_threads');  // loaded only here: it slows Node's start
    const worker = new Worker(path.join(ROOT, 'tests', 'web', 'worker_shim.js'), { workerData: { script } });
    stop = () => worker.terminate();
    worker.on('error', (e) => {
      process.stderr.write(`${e.stack || e}\n`);
      finish(1);
    });
    worker.on('message', receive);
    worker.postMessage(run);
  } else {
    // The worker scope in this thread; messages go both ways a turn later, as between threads.
    globalThis.self = globalThis;
    globalThis.postMessage = (m) => setImmediate(() => receive(m));
    require(script);
    setImmediate(() => globalThis.onmessage({ data: run }));
  }
}

function usage() {
  process.stderr.write(USAGE);
  process.exit(2);
}

main(process.argv.slice(2));
