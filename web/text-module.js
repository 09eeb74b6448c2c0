// The engine's formatter and source-file codec, from the small WebAssembly module text.wasm (the
// same C++ that kyrtavo-run and kyrtavo-format use). It is loaded once when the page starts and
// then called synchronously; until it has loaded, formatting reports failure (and so changes
// nothing) and the file functions throw.

/**
 * @typedef {Object} OpenedSource
 * @property {string} code the program text, LF line ends
 * @property {string} input the input data the file carried
 * @property {boolean} hasInput whether the file had an input-data marker line
 * @property {'glossa' | 'pseudo'} mode
 * @property {boolean} windows1253 the bytes were read in the Greek Windows code page
 */

/**
 * @typedef {Object} TextModule
 * @property {(text: string, mode: string) => { ok: boolean, text: string }} formatIndent
 * @property {(bytes: Uint8Array, fileName: string, forcedMode?: 'glossa' | 'pseudo') =>
 *   { ok: boolean, message: string } & OpenedSource} openSource `ok` false: `message` says why
 *   the file cannot be opened (and the other fields are empty)
 * @property {(code: string, input: string) => Uint8Array} encodeSource the bytes a save writes
 * @property {(name: string, extension?: string) =>
 *   { ok: boolean, name: string | null, message: string }} fileNameForDownload `ok` false:
 *   `message` says what is wrong; else `name` is the cleaned name, null for an empty one
 * @property {(input: string) => string[]} inputLines
 * @property {number} maxFileBytes the largest file Open reads
 */

/** @type {TextModule | null} */
let loaded = null;
/** @type {Promise<TextModule> | null} */
let loading = null;

/**
 * Loads text.wasm once; later calls give the same module.
 * @param {{ wasmBinary?: Uint8Array, glueUrl?: string }} [options] for hosts without fetch of the
 *   page's folder (Node's tests): the module's bytes, and where its loader lies
 * @returns {Promise<TextModule>}
 */
export function loadTextModule(options = {}) {
  if (!loading) {
    const glueUrl = options.glueUrl ?? './text-glue.js?v=1.0.8';
    loading = import(glueUrl).then(async (glue) => {
      /** @type {any} */
      const settings = {};
      if (options.wasmBinary) settings.wasmBinary = options.wasmBinary;
      loaded = wrap(await glue.default(settings));
      if (typeof requestIdleCallback === 'function') {
        const module = loaded;
        requestIdleCallback(() => warmUp(module), { timeout: 2000 });
      }
      return loaded;
    });
    loading.catch(() => { loading = null; });
  }
  return loading;
}

/**
 * Opens a small program once while the page is idle. A WebAssembly function first runs as quick
 * unoptimised code and is optimised only for its later calls: without this, the first file a
 * student opens is decoded by the slow code (a 2 MB file: about 55 ms instead of 25).
 * @param {TextModule} module
 */
function warmUp(module) {
  try {
    module.openSource(new TextEncoder().encode("  ΓΡΑΨΕ 'Καλημέρα', α + 1\r\n".repeat(4096)), 'warm-up.kuv');
  } catch {
    // Only a head start: a failure here shows again, and is reported, when a file is opened.
  }
}

/** The loaded module, or null before it has loaded. */
export function textModule() {
  return loaded;
}

/**
 * The engine's formatter; `{ ok: false }` with the text unchanged when it does not apply or the
 * module has not loaded yet.
 * @param {string} text
 * @param {string} mode
 */
export function formatIndent(text, mode) {
  return loaded ? loaded.formatIndent(text, mode) : { ok: false, text };
}

/**
 * @param {any} m the Emscripten module
 * @returns {TextModule}
 */
function wrap(m) {
  /** Copies a string into the module's memory as UTF-16 code units; the caller frees it. */
  const put = (/** @type {string} */ s) => {
    const ptr = m._malloc(Math.max(2, s.length * 2));
    const units = new Uint16Array(m.HEAPU16.buffer, ptr, s.length);
    for (let i = 0; i < s.length; i++) units[i] = s.charCodeAt(i);
    return ptr;
  };
  // Copies a result out of the module's memory in one step; a leading U+FEFF is text, not a mark.
  const utf16 = new TextDecoder('utf-16le', { fatal: true, ignoreBOM: true });
  /** The i-th result string of the last call. */
  const result = (/** @type {number} */ i) => {
    const ptr = m._kuv_text_result(i);
    const length = m._kuv_text_result_length(i);
    if (length === 0) return '';
    const units = new Uint16Array(m.HEAPU16.buffer, ptr, length);
    try {
      return utf16.decode(units);
    } catch {
      // Unpaired surrogates, which the decoder refuses: the code units as they are.
      let out = '';
      for (let at = 0; at < length; at += 8192) {
        out += String.fromCharCode.apply(null, /** @type {any} */ (units.subarray(at, at + 8192)));
      }
      return out;
    }
  };
  /**
   * Runs `f` with the strings copied in, freeing them afterwards.
   * @template T
   * @param {string[]} strings
   * @param {(...ptrs: number[]) => T} f
   * @returns {T}
   */
  const withStrings = (strings, f) => {
    const ptrs = strings.map(put);
    try {
      return f(...ptrs);
    } finally {
      for (const p of ptrs) m._free(p);
    }
  };

  return {
    maxFileBytes: m._kuv_text_max_file_bytes(),
    formatIndent(text, mode) {
      const ok = withStrings([text], (p) => m._kuv_text_format(p, text.length, mode === 'glossa' ? 0 : 1));
      return ok ? { ok: true, text: result(0) } : { ok: false, text };
    },
    openSource(bytes, fileName, forcedMode) {
      const bytesPtr = m._malloc(Math.max(1, bytes.length));
      try {
        m.HEAPU8.set(bytes, bytesPtr);
        const forced = forcedMode === undefined ? -1 : forcedMode === 'glossa' ? 0 : 1;
        const ok = withStrings([fileName],
          (p) => m._kuv_text_open(bytesPtr, bytes.length, p, fileName.length, forced));
        if (!ok) {
          return { ok: false, message: result(0), code: '', input: '', hasInput: false, mode: 'glossa', windows1253: false };
        }
        const flags = m._kuv_text_flags();
        return {
          ok: true,
          message: '',
          code: result(0),
          input: result(1),
          hasInput: (flags & 1) !== 0,
          mode: (flags & 2) !== 0 ? 'pseudo' : 'glossa',
          windows1253: (flags & 4) !== 0,
        };
      } finally {
        m._free(bytesPtr);
      }
    },
    encodeSource(code, input) {
      withStrings([code, input], (c, i) => m._kuv_text_encode(c, code.length, i, input.length));
      const ptr = m._kuv_text_bytes();
      return m.HEAPU8.slice(ptr, ptr + m._kuv_text_bytes_length());
    },
    fileNameForDownload(name, extension = '.kuv') {
      const status = withStrings([name, extension],
        (n, e) => m._kuv_text_file_name(n, name.length, e, extension.length));
      if (status === 0) return { ok: false, name: null, message: result(0) };
      return { ok: true, name: status === 1 ? result(0) : null, message: '' };
    },
    inputLines(input) {
      const count = withStrings([input], (p) => m._kuv_text_input_lines(p, input.length));
      const values = [];
      for (let i = 0; i < count; i++) values.push(result(i));
      return values;
    },
  };
}
