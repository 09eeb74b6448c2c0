// Layout, theme and preferences: side-by-side or stacked panels with the divider between them,
// the workspace height, one panel maximised, full screen, the light and dark themes, the About
// dialog and the remembered decimal digits. Every change of geometry is announced as
// "kuv:layout" so that the gutters and highlight layers measure again.

import { PREFERENCE_KEYS as KEYS, readPreference, writePreference } from './preferences.js?v=1.0.8';

const DIVIDER = 18;
const KEY_STEP = 24;
const FULLSCREEN_REFUSED = 'Ο browser δεν επέτρεψε την πλήρη οθόνη';

/** @param {number} value @param {number} low @param {number} high */
const clamp = (value, low, high) => Math.min(high, Math.max(low, value));

/**
 * The editor's share of the workspace for a pointer position along it, or null when the
 * workspace has no room: the smallest panel keeps its minimum, and the share stays within 12–88%.
 * @param {number} position distance from the workspace's left (or top, stacked) edge, px
 * @param {number} length the workspace's width (or height, stacked), px
 * @param {boolean} stacked
 * @returns {number | null}
 */
export function splitFromPosition(position, length, stacked) {
  const available = length - DIVIDER;
  if (!(available > 0)) return null;
  const smallest = Math.min(stacked ? 90 : 120, Math.max(35, 0.2 * available));
  const low = smallest / available;
  return clamp(clamp((position - DIVIDER / 2) / available, low, 1 - low), 0.12, 0.88);
}

/**
 * Binds the layout controls and applies the remembered preferences.
 * @param {any} ctx the controller's context (web/README.md)
 */
export function initLayout(ctx) {
  const root = document.documentElement;
  const workspace = /** @type {HTMLElement} */ (ctx.el('workspace'));
  const shell = /** @type {HTMLElement} */ (ctx.el('workspace-shell'));
  const divider = /** @type {HTMLElement} */ (ctx.el('workspace-divider'));
  const layoutToggle = /** @type {HTMLElement} */ (ctx.el('layout-toggle'));
  const fullscreenToggle = /** @type {HTMLElement} */ (ctx.el('fullscreen-toggle'));
  const themeToggle = /** @type {HTMLElement} */ (ctx.el('theme-toggle'));
  const dialog = /** @type {HTMLDialogElement} */ (ctx.el('about-dialog'));
  const decimals = /** @type {HTMLSelectElement} */ (ctx.el('decimals'));

  let stacked = false;
  let split = 0.55;
  /** @type {'code' | 'output' | null} */
  let expanded = null;
  /** @type {number | null} */
  let dragging = null;

  const announce = () => document.dispatchEvent(new CustomEvent('kuv:layout'));
  /** Runs at the next repaint, when the new geometry can be measured. @param {() => void} f */
  const nextFrame = (f) => requestAnimationFrame(() => f());

  // ---- Workspace height ----
  function updateHeight() {
    if (window.innerWidth <= 820 || expanded) {
      workspace.style.removeProperty('--workspace-height');
      shell.style.removeProperty('--workspace-height');
      return;
    }
    const top = workspace.getBoundingClientRect().top + window.scrollY;
    const footer = /** @type {HTMLElement | null} */ (document.querySelector('.page-footer'));
    const height = Math.max(440, Math.round(window.innerHeight - top - (footer ? footer.offsetHeight : 0) - 38));
    workspace.style.setProperty('--workspace-height', `${height}px`);
    shell.style.setProperty('--workspace-height', `${height}px`);
  }
  window.addEventListener('resize', () => {
    updateHeight();
    announce();
  });

  // ---- Split ----
  function applySplit() {
    workspace.style.setProperty('--split', `${(split * 100).toFixed(4)}%`);
  }
  /** @param {number} ratio */
  function setSplit(ratio) {
    split = ratio;
    applySplit();
    announce();
  }

  // ---- Layout ----
  /** @param {boolean} vertical */
  function setLayout(vertical) {
    stacked = vertical;
    workspace.classList.toggle('layout-vertical', vertical);
    applySplit();
    layoutToggle.textContent = vertical ? '▥ Δίπλα δίπλα' : '▤ Πάνω κάτω';
    const name = vertical ? 'Οριζόντια διάταξη (δίπλα δίπλα)' : 'Κατακόρυφη διάταξη (πάνω κάτω)';
    layoutToggle.title = name;
    layoutToggle.setAttribute('aria-label', name);
    layoutToggle.setAttribute('aria-pressed', String(vertical));
    divider.setAttribute('aria-orientation', vertical ? 'horizontal' : 'vertical');
    writePreference(KEYS.layout, vertical ? 'vertical' : 'horizontal');
    nextFrame(() => {
      updateHeight();
      announce();
    });
  }
  layoutToggle.addEventListener('click', () => setLayout(!stacked));

  // ---- Workspace divider ----
  /** @param {PointerEvent} event */
  function splitAt(event) {
    const box = workspace.getBoundingClientRect();
    const ratio = stacked
      ? splitFromPosition(event.clientY - box.top, box.height, true)
      : splitFromPosition(event.clientX - box.left, box.width, false);
    if (ratio !== null) setSplit(ratio);
  }
  divider.addEventListener('pointerdown', (event) => {
    if (expanded) return;
    if (event.pointerType === 'mouse' && event.button !== 0) return;
    // No text selection while dragging; the divider still takes the focus, for its keys.
    event.preventDefault();
    divider.focus();
    dragging = event.pointerId;
    divider.setPointerCapture(event.pointerId);
    splitAt(event);
  });
  divider.addEventListener('pointermove', (event) => {
    if (dragging === event.pointerId) splitAt(event);
  });
  /** @param {PointerEvent} event */
  const endDrag = (event) => {
    if (dragging === event.pointerId) dragging = null;
  };
  divider.addEventListener('pointerup', endDrag);
  divider.addEventListener('pointercancel', endDrag);
  window.addEventListener('blur', () => { dragging = null; });
  divider.addEventListener('dblclick', () => setSplit(0.5));
  divider.addEventListener('keydown', (event) => {
    const box = workspace.getBoundingClientRect();
    const step = KEY_STEP / Math.max(1, (stacked ? box.height : box.width) - DIVIDER);
    if (event.key === 'Home') setSplit(0.5);
    else if (event.key === 'ArrowLeft' || event.key === 'ArrowUp') setSplit(clamp(split - step, 0.12, 0.88));
    else if (event.key === 'ArrowRight' || event.key === 'ArrowDown') setSplit(clamp(split + step, 0.12, 0.88));
    else return;
    event.preventDefault();
  });

  // ---- Maximised panels ----
  const expandButtons = /** @type {const} */ ([['code', 'expand-code', 'Κώδικα'], ['output', 'expand-output', 'Οθόνης εκτέλεσης']]);
  /** @param {'code' | 'output'} which */
  function setExpandedPanel(which) {
    expanded = expanded === which ? null : which;
    workspace.classList.toggle('panel-code-only', expanded === 'code');
    workspace.classList.toggle('panel-output-only', expanded === 'output');
    for (const [panel, id, label] of expandButtons) {
      const on = expanded === panel;
      const button = ctx.el(id);
      button.textContent = on ? '↙' : '⛶';
      const name = `${on ? 'Επαναφορά' : 'Μεγιστοποίηση'} ${label}`;
      button.title = name;
      button.setAttribute('aria-label', name);
      button.setAttribute('aria-pressed', String(on));
    }
    updateHeight();
    announce();
    if (expanded === 'output') {
      const field = /** @type {HTMLElement | null} */ (ctx.el('output').querySelector('.console-input'));
      field?.focus();
    } else if (expanded === 'code') {
      const inputTab = ctx.el('tab-input');
      const current = inputTab && inputTab.classList.contains('active') ? ctx.el('input-data') : ctx.el('code');
      current?.focus();
    }
  }
  ctx.setExpandedPanel = setExpandedPanel;
  ctx.el('expand-code').addEventListener('click', () => setExpandedPanel('code'));
  ctx.el('expand-output').addEventListener('click', () => setExpandedPanel('output'));

  // ---- Full screen ----
  function showFullscreenState() {
    const on = Boolean(document.fullscreenElement);
    root.classList.toggle('is-fullscreen', on);
    fullscreenToggle.textContent = on ? '⛶ Έξοδος από πλήρη οθόνη' : '⛶ Πλήρης οθόνη';
    const name = on ? 'Έξοδος από πλήρη οθόνη (Esc)' : 'Πλήρης οθόνη';
    fullscreenToggle.title = name;
    fullscreenToggle.setAttribute('aria-label', name);
    fullscreenToggle.setAttribute('aria-pressed', String(on));
    nextFrame(() => {
      updateHeight();
      announce();
    });
  }
  fullscreenToggle.addEventListener('click', () => {
    const refused = () => { fullscreenToggle.title = FULLSCREEN_REFUSED; };
    try {
      const request = document.fullscreenElement ? document.exitFullscreen() : root.requestFullscreen();
      Promise.resolve(request).catch(refused);
    } catch {
      refused();
    }
  });
  document.addEventListener('fullscreenchange', showFullscreenState);

  // ---- Theme ----
  /** @param {boolean} dark */
  function setTheme(dark) {
    root.setAttribute('data-theme', dark ? 'dark' : 'light');
    ctx.el('theme-icon').textContent = dark ? '☀' : '☾';
    ctx.el('theme-label').textContent = dark ? 'Φωτεινό' : 'Σκοτεινό';
    const name = dark ? 'Φωτεινή εμφάνιση' : 'Σκοτεινή εμφάνιση';
    themeToggle.title = name;
    themeToggle.setAttribute('aria-label', name);
  }
  themeToggle.addEventListener('click', () => {
    const dark = root.getAttribute('data-theme') !== 'dark';
    setTheme(dark);
    writePreference(KEYS.theme, dark ? 'dark' : 'light');
  });

  // ---- About ----
  ctx.el('about-button').addEventListener('click', () => {
    if (!dialog.open) dialog.showModal();
  });
  ctx.el('about-close').addEventListener('click', () => dialog.close());
  dialog.addEventListener('click', (event) => {
    // A click on the backdrop reaches the dialog itself, outside its box.
    if (event.target !== dialog) return;
    const box = dialog.getBoundingClientRect();
    const inside = event.clientX >= box.left && event.clientX <= box.right
      && event.clientY >= box.top && event.clientY <= box.bottom;
    if (!inside) dialog.close();
  });

  // ---- Decimal digits ----
  decimals.addEventListener('change', () => writePreference(KEYS.decimals, decimals.value));

  // ---- Start, in this order: layout, full screen, height, decimals, theme ----
  setLayout(readPreference(KEYS.layout) === 'vertical');
  showFullscreenState();
  const savedDigits = readPreference(KEYS.decimals);
  if (savedDigits !== null && [...decimals.options].some((option) => option.value === savedDigits))
    decimals.value = savedDigits;
  setTheme(readPreference(KEYS.theme) === 'dark');
}
