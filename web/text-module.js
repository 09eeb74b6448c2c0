// The engine's formatter and file codec. (Minimal: not loaded yet; formatting does nothing.)
export async function loadTextModule() {}
/** @param {string} text @param {string} mode @returns {{ ok: boolean, text?: string }} */
export function formatIndent(text, mode) { return { ok: false }; }
