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

/**
 * Every preference the page keeps, by the setting it belongs to. Each reader accepts only the
 * values below and falls back to its default otherwise:
 * - theme: "dark" or "light"; light unless "dark".
 * - layout: "vertical" (stacked) or "horizontal"; side by side unless "vertical".
 * - decimals: "auto" or "0" … "15"; used only when it is one of the drop-down's values, else "8".
 * - autoDelay: whole milliseconds 100 … 5000 in steps of 100; used only within 100 … 5000, else 500.
 * - variablesVisible: "true" or "false"; shown unless "false".
 * - variablesWidth: pixels; 270 when absent, zero or not a number, always limited to 175 … 580.
 */
export const PREFERENCE_KEYS = Object.freeze({
  theme: 'kuv.theme',
  layout: 'kuv.layout',
  decimals: 'kuv.decimals',
  autoDelay: 'kuv.autoDelay',
  variablesVisible: 'kuv.variablesVisible',
  variablesWidth: 'kuv.variablesWidth',
});
