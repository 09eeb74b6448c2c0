// The execution worker: runs one program in the WebAssembly engine (worker-glue.js and
// worker.wasm, beside this script in build/web) and speaks the page's message protocol.
//
// From the page: "run" (once, first), "resume", "input", "breakpoints" and, while paused, "frame"
// (the variables of one activation of the call stack); any other message is ignored. To the page:
// "write", "read", "paused", "condition", "frame" (the answer), then one "done" or "error" (which
// may carry a "hint": one Greek sentence on the slip the engine sees behind the error). A run
// with `trace` set carries its trace table in batches, as a `trace` field of those messages. The
// page stops a run by terminating the worker; nothing here needs to cooperate.
//
// Each message of the page, checked and completed here into the engine's compact line form, goes
// to the engine at once; the engine runs the program as far as it can (to its end, an error, a
// read or a pause), posting its own messages as JSON texts, and returns. Messages that arrive
// while the engine is still loading wait for it, in order.
'use strict';

(function () {
  var queue = [];          // encoded messages that arrived before the engine was ready
  var engine = null;       // the instantiated module
  var started = false;     // "run" arrived: later runs are ignored
  var finished = false;    // "done" or "error" was sent

  function post(message) {
    if (finished) return;
    if (message.type === 'done' || message.type === 'error') finished = true;
    self.postMessage(message);
  }

  function lineList(value) {
    if (!Array.isArray(value)) return '';
    return value.filter(function (line) {
      return Number.isInteger(line) && line >= 0 && line <= 0x7fffffff;
    }).join(',');
  }

  function digitsField(settings) {
    var digits = settings && typeof settings === 'object' ? settings.decimalDigits : undefined;
    if (digits === undefined || digits === null || digits === 'auto') return 'auto';
    if (Number.isInteger(digits) && digits >= 0 && digits <= 15) return String(digits);
    return '-1';  // refused by the run with its own message
  }

  // The engine's form of a message from the page, or null for a message to ignore.
  function encode(message) {
    if (!message || typeof message !== 'object') return null;
    switch (message.type) {
      case 'run':
        // Options of the run follow its type: the trace table, the call stack with each pause.
        return 'run' + (message.trace === true ? '+trace' : '') + (message.stack === true ? '+stack' : '') + '\n' + (message.mode === 'pseudo' ? 'pseudo' : 'glossa') + '\n' +
          (message.debug ? '1' : '0') + '\n' + digitsField(message.settings) + '\n' +
          lineList(message.breakpoints) + '\n' + (message.code == null ? '' : String(message.code));
      case 'resume': {
        var mode = message.mode === undefined ? 'into' : String(message.mode);
        var depth = Number.isInteger(message.depth) && Math.abs(message.depth) <= 999999999 ? message.depth : 0;
        return 'resume\n' + mode.replace(/\n/g, ' ') + '\n' + depth;
      }
      case 'input':
        return 'input\n' + (message.value == null ? '' : String(message.value));
      case 'breakpoints':
        return 'breakpoints\n' + lineList(message.lines);
      case 'frame':
        // While paused: the variables of one activation of the call stack (0: the main program).
        if (!Number.isInteger(message.index) || message.index < 0 || message.index > 999999999) return null;
        return 'frame\n' + message.index;
      default:
        return null;
    }
  }

  function fail(reason) {
    // A failure outside the engine's own checks (the module aborting, memory that cannot grow):
    // the run ends with an error like any other.
    post({ type: 'error', message: 'Program error: ' + (reason && reason.message ? reason.message : String(reason)) });
  }

  // Hands one encoded message to the engine, which returns when the run has gone as far as it can.
  function receive(encoded) {
    if (finished) return;
    try {
      var base = engine._kuv_worker_buffer(encoded.length) >> 1;
      var heap = engine.HEAPU16;
      for (var i = 0; i < encoded.length; i++) heap[base + i] = encoded.charCodeAt(i);
      engine._kuv_worker_receive(encoded.length);
    } catch (e) {
      fail(e);
    }
  }

  function onMessage(event) {
    var message = event.data;
    var encoded = encode(message);
    if (encoded === null) return;
    if (message.type === 'run') {
      if (started) return;
      started = true;
    } else if (!started) {
      return;
    }
    if (engine) receive(encoded);
    else queue.push(encoded);
  }
  self.onmessage = onMessage;

  var options = {
    kuvPost: function (json) {
      post(JSON.parse(json));
    },
    print: function () {},
    printErr: function () {},
  };

  function load(factory) {
    factory(options).then(function (instance) {
      engine = instance;
      while (queue.length) receive(queue.shift());
    }, function (reason) {
      // A worker that cannot load fails as a worker, outside the protocol.
      setTimeout(function () { throw reason; });
    });
  }

  if (typeof importScripts === 'function') {
    importScripts('worker-glue.js?v=1.0.8');
    // The page compiles worker.wasm once and may hand the compiled module to each new worker as
    // its first message ("module"), so a run does not wait for another compilation. A worker
    // created without it fetches and compiles the file itself.
    self.onmessage = function (event) {
      self.onmessage = onMessage;
      var message = event.data;
      if (message && message.type === 'module' && message.module instanceof WebAssembly.Module) {
        var compiled = message.module;
        options.instantiateWasm = function (imports, ready) {
          WebAssembly.instantiate(compiled, imports).then(function (instance) {
            ready(instance, compiled);
          }, function (reason) {
            setTimeout(function () { throw reason; });
          });
          return {};
        };
        load(self.KyrtavoEngine);
        return;
      }
      load(self.KyrtavoEngine);
      onMessage(event);
    };
  } else {
    var factory;
    // Node (tests and benchmarks): the build output is beside this script or in build/web.
    var fs = require('fs');
    var path = require('path');
    var dir = [__dirname, path.join(__dirname, '..', 'build', 'web')].find(function (d) {
      return fs.existsSync(path.join(d, 'worker.wasm')) && fs.existsSync(path.join(d, 'worker-glue.js'));
    });
    if (!dir) throw new Error('worker.wasm is not built (scripts/build-web)');
    factory = require(path.join(dir, 'worker-glue.js'));
    options.wasmBinary = fs.readFileSync(path.join(dir, 'worker.wasm'));
    load(factory);
  }
})();
