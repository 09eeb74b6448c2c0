// Runs a Web Worker script inside a Node worker thread: the least a worker script needs of the
// browser's worker scope (self, postMessage, onmessage), then the script itself.
'use strict';
const { parentPort, workerData } = require('worker_threads');

globalThis.self = globalThis;
globalThis.postMessage = (message) => parentPort.postMessage(message);
parentPort.on('message', (data) => {
  if (typeof globalThis.onmessage === 'function') globalThis.onmessage({ data });
});
require(workerData.script);
