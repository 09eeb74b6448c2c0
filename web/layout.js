// Layout, theme and preferences. (Minimal: none yet.)
/** @param {any} ctx */
export function initLayout(ctx) {}
