// Where runs happen: one execution worker per run, each handed the engine's WebAssembly module,
// which the page compiles once (streaming) when it starts, so that a run never waits for a second
// compilation. A worker created before that compilation is done gets the module as soon as it is
// ready, ahead of every other message; if the compilation fails, the worker loads the file itself.
// While the page is idle one unused worker waits, already loaded, for the next run.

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
 * @typedef {Object} Spawned
 * @property {Worker} worker
 * @property {object[] | null} held messages held until the module has been handed over
 * @property {((message: any) => void) | null} onMessage
 * @property {((description: string) => void) | null} onFailure
 * @property {string | null} failure a failure seen before the worker was taken
 */

/** @type {Spawned | null} a worker started ahead of the next run, not yet given anything */
let spare = null;

/** @returns {Spawned} */
function spawn() {
  prepareEngine();
  /** @type {Spawned} */
  const spawned = { worker: new Worker(`worker.js?v=${VERSION}`), held: [], onMessage: null, onFailure: null, failure: null };
  const { worker } = spawned;
  /** @param {string} description */
  const failed = (description) => {
    if (spawned.onFailure) spawned.onFailure(description);
    else spawned.failure = description;
  };
  worker.onmessage = (event) => { if (spawned.onMessage) spawned.onMessage(event.data); };
  worker.onerror = (event) => {
    event.preventDefault();
    failed(event.message || 'Σφάλμα του εκτελεστή');
  };
  worker.onmessageerror = () => failed('Μη αναγνώσιμο μήνυμα του εκτελεστή');
  const release = (/** @type {WebAssembly.Module | null} */ module) => {
    if (spawned.held === null) return;
    if (module) worker.postMessage({ type: 'module', module });
    const pending = spawned.held;
    spawned.held = null;
    for (const message of pending) worker.postMessage(message);
  };
  /** @type {Promise<WebAssembly.Module | null>} */ (compiled).then(release, () => release(null));
  return spawned;
}

/**
 * Starts a worker for the next run now, while the page is idle, so that the run finds its
 * engine already loaded. It stays unused (and so fresh) until a run takes it.
 */
export function prepareSpareWorker() {
  if (spare) return;
  try {
    spare = spawn();
  } catch {
    spare = null;
  }
}

/**
 * Gives the worker of one run: the spare one when there is one, else a new one. `onMessage`
 * receives the worker's messages; `onFailure` a description of a worker that cannot load or fails
 * outside the protocol. Throws when the worker cannot even be created.
 * @param {(message: any) => void} onMessage
 * @param {(description: string) => void} onFailure
 * @returns {RunWorker}
 */
export function createRunWorker(onMessage, onFailure) {
  const spawned = spare && spare.failure === null ? spare : spawn();
  if (spare && spare !== spawned) spare.worker.terminate();
  spare = null;
  let alive = true;
  spawned.onMessage = (message) => { if (alive) onMessage(message); };
  spawned.onFailure = (description) => { if (alive) onFailure(description); };
  return {
    post(message) {
      if (!alive) return;
      if (spawned.held) spawned.held.push(message);
      else spawned.worker.postMessage(message);
    },
    terminate() {
      alive = false;
      spawned.held = null;
      spawned.worker.terminate();
    },
  };
}
