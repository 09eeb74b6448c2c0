// Typing aids. (Minimal: none yet.)
/** @param {any} ctx */
export function initTypingAids(ctx) {}
