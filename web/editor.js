// Minimal editor surface: the highlight layer mirrors the text uncoloured, the caret line
// indicator works. (Replaced by the full surface: colouring, gutters, breakpoints.)

/** @param {any} ctx */
export function initEditor(ctx) {
  const code = ctx.el('code');
  const highlight = ctx.el('code-highlight');
  const refresh = () => { highlight.textContent = code.value + '\n'; syncScroll(); };
  const syncScroll = () => { highlight.scrollTop = code.scrollTop; };
  const updatePosition = () => {
    const before = code.value.slice(0, code.selectionStart);
    ctx.el('position').textContent = `Γρ. ${before.split('\n').length}`;
    document.dispatchEvent(new CustomEvent('kuv:position'));
  };
  code.addEventListener('input', () => { refresh(); updatePosition(); });
  code.addEventListener('scroll', syncScroll);
  code.addEventListener('keyup', updatePosition);
  code.addEventListener('click', updatePosition);
  refresh();
  return { refresh, updatePosition, rowHeights: () => [], syncScroll, refreshOutput: () => {} };
}
