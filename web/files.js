// Modes and files. (Minimal: the two language buttons and the editor tabs.)
/** @param {any} ctx */
export function initFiles(ctx) {
  const { el, state } = ctx;
  /** @param {'glossa'|'pseudo'} mode */
  const setMode = (mode) => {
    if (ctx.isRunning() || mode === state.mode) return;
    state.mode = mode;
    for (const id of ['glossa', 'pseudo']) {
      el(id).classList.toggle('selected', id === mode);
      el(id).setAttribute('aria-pressed', String(id === mode));
    }
    el('mode-label').textContent = mode === 'glossa' ? 'ΓΛΩΣΣΑ' : 'Ψευδογλώσσα';
    ctx.clearExecution();
    ctx.clearBreakpoints();
  };
  el('glossa').addEventListener('click', () => setMode('glossa'));
  el('pseudo').addEventListener('click', () => setMode('pseudo'));
  /** @param {boolean} input */
  const showTab = (input) => {
    el('tab-code').classList.toggle('active', !input);
    el('tab-input').classList.toggle('active', input);
    el('tab-code').setAttribute('aria-selected', String(!input));
    el('tab-input').setAttribute('aria-selected', String(input));
    el('code').closest('.code-layer').hidden = input;
    el('input-data').closest('.input-layer').hidden = !input;
    el('input-data').hidden = !input;
    (input ? el('input-data') : el('code')).focus();
  };
  el('tab-code').addEventListener('click', () => showTab(false));
  el('tab-input').addEventListener('click', () => showTab(true));
}
