// Where runs happen: one execution worker per run, each handed the engine's WebAssembly module,
// which the page compiles once (streaming) when it starts, so that a run never waits for a second
// compilation. A worker created before that compilation is done gets the module as soon as it is
// ready, ahead of every other message; if the compilation fails, the worker loads the file itself.

const VERSION = '1.0.8';

/** @type {Promise<WebAssembly.Module | null> | null} */
let compiled = null;

/** Starts compiling worker.wasm, once per page. */
export function prepareEngine() {
  if (compiled) return;
  const url = new URL(`worker.wasm?v=${VERSION}`, document.baseURI).href;
  compiled = WebAssembly.compileStreaming(fetch(url, { credentials: 'same-origin' }))
    .catch(() => fetch(url, { credentials: 'same-origin' })
      .then((response) => response.arrayBuffer())
      .then((bytes) => WebAssembly.compile(bytes)))
    .catch(() => null);
}

/**
 * @typedef {Object} RunWorker
 * @property {(message: object) => void} post sends a message, in order
 * @property {() => void} terminate discards the worker at once
 */

/**
 * Creates the worker of one run. `onMessage` receives the worker's messages; `onFailure` a
 * description of a worker that cannot load or fails outside the protocol. Throws when the worker
 * cannot even be created.
 * @param {(message: any) => void} onMessage
 * @param {(description: string) => void} onFailure
 * @returns {RunWorker}
 */
export function createRunWorker(onMessage, onFailure) {
  prepareEngine();
  const worker = new Worker(`worker.js?v=${VERSION}`);
  let alive = true;
  /** @type {object[] | null} messages held until the module has been handed over */
  let held = [];
  worker.onmessage = (event) => { if (alive) onMessage(event.data); };
  worker.onerror = (event) => {
    event.preventDefault();
    if (alive) onFailure(event.message || 'Σφάλμα του εκτελεστή');
  };
  worker.onmessageerror = () => { if (alive) onFailure('Μη αναγνώσιμο μήνυμα του εκτελεστή'); };

  const release = (/** @type {WebAssembly.Module | null} */ module) => {
    if (!alive || held === null) return;
    if (module) worker.postMessage({ type: 'module', module });
    const pending = held;
    held = null;
    for (const message of pending) worker.postMessage(message);
  };
  /** @type {Promise<WebAssembly.Module | null>} */ (compiled).then(release, () => release(null));

  return {
    post(message) {
      if (!alive) return;
      if (held) held.push(message);
      else worker.postMessage(message);
    },
    terminate() {
      alive = false;
      held = null;
      worker.terminate();
    },
  };
}
