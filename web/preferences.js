// The preference store: a handful of display settings kept between visits under keys that begin
// with "kuv.". Storage may be missing or refuse access (private windows, a locked-down profile):
// every read is guarded and answers null then, and every write may fail without consequence.

/**
 * The stored text under a key, or null when there is none or the store cannot be read.
 * @param {string} key
 * @returns {string | null}
 */
export function readPreference(key) {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

/**
 * Stores a value; a refusal is ignored (the setting still applies until the page is closed).
 * @param {string} key
 * @param {string} value
 */
export function writePreference(key, value) {
  try {
    window.localStorage.setItem(key, value);
  } catch {
    // storage refused: nothing to do
  }
}
