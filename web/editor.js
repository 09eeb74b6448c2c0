// The editor surface: the coloured copy of the code under the transparent field, the line numbers
// of the three gutters with a "&" mark per wrapped continuation row, breakpoints in the code
// gutter, and the caret line indicator. It never changes the text of a field.
//
// Large programs stay fluid because only what changed is redone: the highlight layer is split
// into blocks of lines and only the blocks holding changed lines are scanned and replaced (a
// literal or comment never crosses a line end, so a line's colours depend on that line alone);
// a gutter measures only the lines that changed (and lines that plainly fit on one row are not
// measured at all), and rewrites only the rows whose row count or mark changed. What is shown is
// exactly what a whole redraw would show.

import { highlightLineHtml } from './syntax-highlight.js?v=1.0.8';

const BREAKPOINT_SET = 'Κλικ για προσθήκη σημείου διακοπής';
/** @param {number} n one-based line */
const breakpointTitle = (n) => `Σημείο διακοπής στη γραμμή ${n}. Κλικ για αφαίρεση`;

/** Lines per block of the highlight layer. */
const BLOCK_LINES = 64;

/**
 * The highlight layer as blocks of lines, each block one element, so that an edit replaces only
 * the blocks of the lines it changed.
 * @param {HTMLElement} layer
 * @param {(text: string) => string[]} split the lines of a text
 */
function createHighlightLayer(layer, split) {
  /** @type {string[]} */
  let lines = [];
  /** @type {string | null} */
  let mode = null;
  /**
   * A block's HTML is built when it first comes near the visible part of the layer; until then it
   * keeps its place with an explicit height and its lines in `source`. `height` is the block's
   * height in px as its style has it.
   * @typedef {{ count: number, el: HTMLElement, source: string[] | null, mode: string, height: number }} Block
   * @type {Block[]}
   */
  let blocks = [];
  /** @type {string | null} */
  let shownText = null;
  let rowHeight = 28;
  /** Changes with every change of the blocks, so that sizing them again can be skipped. */
  let version = 0;
  /** @type {{ version: number, counts: number[] | null, lineHeight: number }} what the blocks were last sized for */
  const sized = { version: -1, counts: null, lineHeight: 0 };
  /** The layer's top padding; read once (it is fixed by the style sheet), again after a layout change. */
  let paddingTop = -1;

  /** @param {string[]} part @param {string} m */
  const makeBlocks = (part, m) => {
    /** @type {Block[]} */
    const made = [];
    for (let i = 0; i < part.length; i += BLOCK_LINES) {
      const slice = part.slice(i, i + BLOCK_LINES);
      const el = document.createElement('div');
      // One row per line until the gutter has counted the wrapped rows (before the next frame).
      const height = slice.length * rowHeight;
      el.style.height = `${height}px`;
      made.push({ count: slice.length, el, source: slice, mode: m, height });
    }
    return made;
  };

  /** @param {Block} block */
  const fill = (block) => {
    if (!block.source) return;
    // Each line ends with a line feed; the last one stands for the extra line end the layer
    // always has, so that a final empty line keeps its height as in the field.
    block.el.innerHTML = block.source.map((line) => highlightLineHtml(line, block.mode) + '\n').join('');
    // Built, it takes its height from its lines; the browser skips it while it is off screen.
    block.el.style.cssText = `contain-intrinsic-block-size: ${block.height}px; content-visibility: auto`;
    block.source = null;
  };

  /**
   * Builds the blocks that are on screen or within two screens of it. Called on every scroll of
   * the field and after every change, before the frame is painted, so no line is ever shown
   * without its colours.
   * @param {number} top the field's scroll position
   * @param {number} height the field's visible height
   */
  const reveal = (top, height) => {
    const from = top - 2 * height;
    const to = top + 3 * height;
    if (paddingTop < 0) paddingTop = parseFloat(getComputedStyle(layer).paddingTop) || 0;
    let y = paddingTop;
    for (const block of blocks) {
      if (y > to) break;
      if (y + block.height >= from) fill(block);
      y += block.height;
    }
  };

  /** @param {string} text @param {string} m */
  const render = (text, m) => {
    shownText = text;
    const next = split(text);
    if (m !== mode || blocks.length === 0) {
      blocks = makeBlocks(next, m);
      layer.replaceChildren(...blocks.map((b) => b.el));
      lines = next;
      mode = m;
      version++;
      return;
    }
    const oldN = lines.length;
    const newN = next.length;
    let p = 0;
    const shorter = Math.min(oldN, newN);
    while (p < shorter && lines[p] === next[p]) p++;
    if (p === oldN && p === newN) return;
    let s = 0;
    while (s < shorter - p && lines[oldN - 1 - s] === next[newN - 1 - s]) s++;
    // The blocks that hold the old lines p .. oldN - s - 1 (or the insertion point).
    const lastChanged = Math.max(p, oldN - s - 1);
    let a = -1;
    let b = -1;
    let start = 0;
    let regionStart = 0;
    let regionEnd = 0;
    for (let i = 0; i < blocks.length; i++) {
      const end = start + blocks[i].count;
      if (a < 0 && (p < end || i === blocks.length - 1)) { a = i; regionStart = start; }
      if (a >= 0 && (lastChanged < end || i === blocks.length - 1)) { b = i; regionEnd = end; break; }
      start = end;
    }
    const made = makeBlocks(next.slice(regionStart, regionEnd + newN - oldN), m);
    const after = blocks[b].el.nextSibling;
    for (let i = a; i <= b; i++) blocks[i].el.remove();
    const fragment = document.createDocumentFragment();
    for (const block of made) fragment.append(block.el);
    layer.insertBefore(fragment, after);
    blocks.splice(a, b - a + 1, ...made);
    lines = next;
    version++;
  };

  /**
   * Gives every block its exact height from the row counts of its lines, so that the browser may
   * skip laying out the blocks that are off screen (a 2 MB program is thousands of them) and the
   * layer still scrolls exactly as the field does.
   * @param {string | null} countedText the text the counts belong to
   * @param {number[]} counts visual rows per line
   * @param {number} lineHeight
   */
  const size = (countedText, counts, lineHeight) => {
    rowHeight = lineHeight;
    if (countedText !== shownText || counts.length !== lines.length) return;
    if (sized.version === version && sized.counts === counts && sized.lineHeight === lineHeight) return;
    sized.version = version;
    sized.counts = counts;
    sized.lineHeight = lineHeight;
    let line = 0;
    for (const block of blocks) {
      let rows = 0;
      for (let i = 0; i < block.count; i++) rows += counts[line + i];
      line += block.count;
      const height = rows * lineHeight;
      if (block.height === height) continue;
      block.height = height;
      if (block.source) block.el.style.height = `${height}px`;
      else block.el.style.containIntrinsicBlockSize = `${height}px`;
    }
  };
  return { render, size, reveal, forgetLayout: () => { paddingTop = -1; } };
}

/**
 * The row counts of the lines of one field: how many visual rows each logical line takes at
 * the field's width. A line that plainly fits is one row without being measured; the others are
 * laid out in an off-screen measurer with the field's text metrics.
 * @param {HTMLElement} field
 */
function createMeasurer(field) {
  const box = document.createElement('div');
  box.className = 'kuv-wrap-measurer';
  box.setAttribute('aria-hidden', 'true');
  document.body.append(box);
  /** Widest advance of the characters a line may plainly fit with, at the current font. */
  let advance = 0;
  let lineHeight = 28;
  let contentWidth = 1;
  let probed = false;

  const COPIED = /** @type {const} */ (['fontFamily', 'fontSize', 'fontWeight', 'fontStyle', 'letterSpacing',
    'lineHeight', 'tabSize', 'whiteSpace', 'overflowWrap', 'wordBreak', 'fontVariantLigatures',
    'fontFeatureSettings', 'fontKerning', 'textRendering', 'wordSpacing']);

  /** Takes the field's metrics again; true when anything that decides the counts changed. */
  const prepare = () => {
    probed = true;
    const style = getComputedStyle(field);
    const boxStyle = /** @type {any} */ (box.style);
    for (const key of COPIED) boxStyle[key] = /** @type {any} */ (style)[key];
    const width = Math.max(1, field.clientWidth - (parseFloat(style.paddingLeft) || 0) - (parseFloat(style.paddingRight) || 0));
    box.style.width = `${width}px`;
    lineHeight = parseFloat(style.lineHeight) || 28;
    box.innerHTML = '';
    const probe = document.createElement('span');
    // The probe must stay on one row, or a narrow field would make its width (and so the
    // advance) look smaller than it is and every line "plainly fit".
    probe.style.whiteSpace = 'pre';
    box.append(probe);
    let widest = 0;
    for (const c of 'WMmΩΨώЖ@_←≠') {
      probe.textContent = c.repeat(40);
      widest = Math.max(widest, probe.getBoundingClientRect().width / 40);
    }
    box.innerHTML = '';
    const changed = width !== contentWidth || widest !== advance;
    contentWidth = width;
    advance = widest;
    return changed;
  };

  // A character outside the editor font's own repertoire, whose advances the probe above bounds.
  const NOT_PLAIN = /[^\n\x20-\x7e\u00a0-\u024f\u0370-\u03ff\u0400-\u04ff\u2010-\u2027\u2190-\u2193\u2260-\u2265]/g;

  /**
   * The lines `from` to `to` - 1 that hold a character outside the repertoire: one search through
   * the text rather than one per line (a 2 MB program is 45,000 lines).
   * @param {string} text @param {string[]} lines its lines @param {number} from @param {number} to
   */
  const linesNotPlain = (text, lines, from, to) => {
    /** @type {Set<number>} */
    const found = new Set();
    if (from >= to) return found;
    let start = 0;
    for (let i = 0; i < from; i++) start += lines[i].length + 1;
    let line = from;
    let end = start + lines[from].length;
    NOT_PLAIN.lastIndex = start;
    for (let match = NOT_PLAIN.exec(text); match; match = NOT_PLAIN.exec(text)) {
      while (line < to && match.index > end) {
        line++;
        if (line < to) end += 1 + lines[line].length;
      }
      if (line >= to) break;
      found.add(line);
      NOT_PLAIN.lastIndex = end + 1;
    }
    NOT_PLAIN.lastIndex = 0;
    return found;
  };

  /**
   * The counts of `lines`, given the counts of an earlier text at the same metrics.
   * @param {string} text the text `lines` come from
   * @param {string[]} lines
   * @param {string[] | null} oldLines the lines `oldCounts` belong to, or null to measure all
   * @param {number[]} oldCounts
   */
  const counts = (text, lines, oldLines, oldCounts) => {
    const n = lines.length;
    const out = new Array(n);
    let p = 0;
    let s = 0;
    if (oldLines) {
      const shorter = Math.min(n, oldLines.length);
      while (p < shorter && lines[p] === oldLines[p]) { out[p] = oldCounts[p]; p++; }
      while (s < shorter - p && lines[n - 1 - s] === oldLines[oldLines.length - 1 - s]) {
        out[n - 1 - s] = oldCounts[oldLines.length - 1 - s];
        s++;
      }
    }
    // Each distinct line is measured once: equal texts at one width take equal rows.
    /** @type {Map<string, number>} line text → its place among the measured */
    const distinct = new Map();
    /** @type {number[]} per line to measure: its distinct text's place */
    const measured = [];
    /** @type {number[]} */
    const measuredLines = [];
    const limit = contentWidth * 0.9;
    const notPlain = linesNotPlain(text, lines, p, n - s);
    for (let i = p; i < n - s; i++) {
      const line = lines[i];
      if (line.length * advance <= limit && !notPlain.has(i)) {
        out[i] = 1;
        continue;
      }
      let k = distinct.get(line);
      if (k === undefined) distinct.set(line, k = distinct.size);
      measured.push(k);
      measuredLines.push(i);
    }
    if (measured.length > 0) {
      box.innerHTML = [...distinct.keys()].map((line) =>
        `<div class="kuv-measured-line">${line === '' ? '\u200b' : line.replace(/[&<>]/g, (c) => (c === '&' ? '&amp;' : c === '<' ? '&lt;' : '&gt;'))}</div>`).join('');
      const blocks = box.children;
      const rowsOf = Array.from(blocks, (block) => Math.max(1, Math.round(block.getBoundingClientRect().height / lineHeight)));
      for (let j = 0; j < measured.length; j++) out[measuredLines[j]] = rowsOf[measured[j]];
      box.innerHTML = '';
    }
    return out;
  };
  return { prepare, counts, lineHeight: () => lineHeight, prepared: () => probed, forget: () => { probed = false; } };
}

/**
 * One gutter: a row per logical line of its field, the number and one "&" per further visual
 * row; in the code gutter the rows are buttons that toggle breakpoints.
 * @param {{ field: HTMLElement, gutter: HTMLElement, text: () => string,
 *           split?: (text: string) => string[],
 *           breakpoints?: Set<number>, onToggle?: (line: number) => void }} options
 */
function createGutter({ field, gutter, text, split = (t) => t.split('\n'), breakpoints, onToggle }) {
  const numbers = document.createElement('div');
  numbers.className = 'line-numbers';
  gutter.replaceChildren(numbers);
  /** @type {(HTMLElement | undefined)[]} the rows, in line order; none yet in blocks not built */
  const rows = [];
  /** @type {HTMLElement[]} the blocks of BLOCK_LINES rows each that hold them */
  const blocks = [];
  const measurer = createMeasurer(field);
  /** @type {string | null} */
  let lastText = null;
  let lastWidth = -1;
  /** @type {string[] | null} the lines the counts belong to; null: measure everything again */
  let lines = null;
  /** @type {number[]} */
  let counts = [];
  /** @type {number[]} row count shown by each row */
  let shown = [];
  /** @type {boolean[]} breakpoint mark shown by each row */
  let marked = [];
  let focusRow = 0;
  const interactive = breakpoints !== undefined;

  if (interactive) {
    gutter.classList.add('breakpoint-gutter');
    gutter.removeAttribute('aria-hidden');
    gutter.setAttribute('role', 'group');
    gutter.setAttribute('aria-label', 'Σημεία διακοπής');
    /** @param {Event} event */
    const rowOf = (event) => /** @type {HTMLElement | null} */ (/** @type {Element} */ (event.target).closest?.('.gutter-row'));
    // The rows move with the field through a transform, not by scrolling the gutter; focusing a
    // row must not let the browser scroll the gutter itself (a row lies, untransformed, far below
    // the gutter's box in a scrolled program), or the numbers would part from their lines.
    gutter.addEventListener('scroll', () => { gutter.scrollTop = 0; });
    gutter.addEventListener('mousedown', (event) => {
      const row = rowOf(event);
      if (!row) return;
      event.preventDefault();
      row.focus({ preventScroll: true });
    });
    gutter.addEventListener('click', (event) => {
      const row = rowOf(event);
      if (row) onToggle?.(Number(row.dataset.line));
    });
    gutter.addEventListener('keydown', (event) => {
      const row = rowOf(event);
      if (!row) return;
      const line = Number(row.dataset.line);
      if (event.key === 'Enter' || event.key === ' ') {
        event.preventDefault();
        onToggle?.(line);
      } else if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
        event.preventDefault();
        const next = rowAt(line + (event.key === 'ArrowDown' ? 1 : -1));
        if (!next) return;
        next.focus({ preventScroll: true });
        // Keep the focused row in view by scrolling the field, which the gutter follows.
        const box = gutter.getBoundingClientRect();
        const at = next.getBoundingClientRect();
        if (at.top < box.top) field.scrollTop -= box.top - at.top;
        else if (at.bottom > box.bottom) field.scrollTop += at.bottom - box.bottom;
        shift();
      }
    });
    // One row at a time is in the tab order: the one last focused.
    gutter.addEventListener('focusin', (event) => {
      const row = rowOf(event);
      if (!row) return;
      const line = Number(row.dataset.line);
      if (line !== focusRow) {
        rows[focusRow]?.setAttribute('tabindex', '-1');
        row.setAttribute('tabindex', '0');
        focusRow = line;
      }
    });
  }

  /** @param {number} i @param {number} count */
  const rowContent = (i, count) => `<div class="gutter-visual-line">${i + 1}</div>` +
    '<div class="gutter-visual-line gutter-continuation">&amp;</div>'.repeat(count - 1);

  /** @param {number} i @param {number} count @param {boolean} mark */
  const rowHtml = (i, count, mark) => {
    if (!interactive) return `<div class="gutter-row" data-line="${i}">${rowContent(i, count)}</div>`;
    const title = mark ? breakpointTitle(i + 1) : BREAKPOINT_SET;
    return `<div class="gutter-row${mark ? ' has-breakpoint' : ''}" data-line="${i}" role="button" ` +
      `tabindex="${i === focusRow ? 0 : -1}" title="${title}" aria-label="${title}">${rowContent(i, count)}</div>`;
  };

  /** @param {HTMLElement} row @param {number} i @param {boolean} mark */
  const setMark = (row, i, mark) => {
    const title = mark ? breakpointTitle(i + 1) : BREAKPOINT_SET;
    row.classList.toggle('has-breakpoint', mark);
    row.title = title;
    row.setAttribute('aria-label', title);
  };

  /** @type {number[]} visual rows of each block, for the heights of blocks not yet built */
  let blockRows = [];
  let renderedLineHeight = 0;

  /**
   * Fills block `b` with its rows. Until a block comes near the view it is an empty box of its
   * exact height, so opening a long program builds only the rows the student can reach at once.
   * @param {number} b
   */
  const build = (b) => {
    const block = blocks[b];
    if (!block || block.dataset.built) return;
    const n = counts.length;
    let html = '';
    for (let i = b * BLOCK_LINES; i < Math.min(n, (b + 1) * BLOCK_LINES); i++) {
      const mark = interactive && /** @type {Set<number>} */ (breakpoints).has(i);
      html += rowHtml(i, counts[i], mark);
      shown[i] = counts[i];
      marked[i] = mark;
    }
    block.innerHTML = html;
    block.dataset.built = '1';
    // Built, it takes its height from its rows; the browser skips it while it is off screen.
    block.style.cssText = `contain-intrinsic-block-size: ${blockRows[b] * measurer.lineHeight()}px; content-visibility: auto`;
    const children = block.children;
    for (let k = 0; k < children.length; k++) rows[b * BLOCK_LINES + k] = /** @type {HTMLElement} */ (children[k]);
  };

  /**
   * The field's scroll position and visible height, as last read: an update reads them before it
   * writes anything, so that its writes are laid out once, with the rest of the page's.
   */
  const view = { top: 0, height: 800 };
  const readView = () => {
    view.top = field.scrollTop;
    view.height = field.clientHeight || 800;
  };

  /** Builds the blocks on screen or within two screens of it. */
  const reveal = () => {
    const lh = measurer.lineHeight();
    const from = view.top - 2 * view.height;
    const to = view.top + 3 * view.height;
    let y = 0;
    for (let b = 0; b < blocks.length && y <= to; b++) {
      const h = blockRows[b] * lh;
      if (y + h >= from) build(b);
      y += h;
    }
  };

  /** The row of line `i`, its block built first if need be. @param {number} i */
  const rowAt = (i) => {
    if (i < 0 || i >= counts.length) return undefined;
    build(Math.floor(i / BLOCK_LINES));
    return rows[i];
  };

  /**
   * Brings the rows in line with the counts: built rows whose count or mark changed are
   * rewritten, rows are added or taken away at the end, and the blocks near the view are built.
   * Every block has its exact height, so the browser may skip laying out the ones off screen.
   */
  const render = () => {
    const n = counts.length;
    if (focusRow >= n) focusRow = 0;
    const blockCount = Math.ceil(n / BLOCK_LINES);
    /** @type {Set<number>} blocks whose height may have changed */
    const resized = new Set();
    const kept = Math.min(shown.length, n);
    for (let i = 0; i < kept; i++) {
      const row = rows[i];
      if (shown[i] !== counts[i]) {
        if (row) row.innerHTML = rowContent(i, counts[i]);
        shown[i] = counts[i];
        resized.add(Math.floor(i / BLOCK_LINES));
      }
      if (row && interactive) {
        const mark = /** @type {Set<number>} */ (breakpoints).has(i);
        if (marked[i] !== mark) {
          setMark(row, i, mark);
          marked[i] = mark;
        }
      }
    }
    for (let i = n; i < rows.length; i++) rows[i]?.remove();
    rows.length = Math.min(rows.length, n);
    while (blocks.length > blockCount) /** @type {HTMLElement} */ (blocks.pop()).remove();
    if (kept > 0) resized.add(Math.floor((kept - 1) / BLOCK_LINES));
    if (shown.length < n) {
      const fragment = document.createDocumentFragment();
      while (blocks.length < blockCount) {
        const block = document.createElement('div');
        block.className = 'gutter-rows';
        blocks.push(block);
        fragment.append(block);
      }
      numbers.append(fragment);
      // A built last block that gains lines gets their rows at once.
      const from = shown.length;
      for (let b = Math.floor(from / BLOCK_LINES); b < blockCount; b++) {
        const start = Math.max(from, b * BLOCK_LINES);
        const end = Math.min(n, (b + 1) * BLOCK_LINES);
        const block = blocks[b];
        if (block.dataset.built) {
          for (let i = start; i < end; i++) {
            const mark = interactive && /** @type {Set<number>} */ (breakpoints).has(i);
            block.insertAdjacentHTML('beforeend', rowHtml(i, counts[i], mark));
            rows[i] = /** @type {HTMLElement} */ (block.lastElementChild);
            marked[i] = mark;
          }
        }
        for (let i = start; i < end; i++) shown[i] = counts[i];
        resized.add(b);
      }
    }
    shown.length = n;
    marked.length = n;
    blockRows.length = blockCount;
    const lh = measurer.lineHeight();
    if (lh !== renderedLineHeight) for (let b = 0; b < blockCount; b++) resized.add(b);
    renderedLineHeight = lh;
    for (const b of resized) {
      const block = blocks[b];
      if (!block) continue;
      let height = 0;
      for (let i = b * BLOCK_LINES; i < Math.min(n, (b + 1) * BLOCK_LINES); i++) height += counts[i];
      blockRows[b] = height;
      if (block.dataset.built) block.style.containIntrinsicBlockSize = `${height * lh}px`;
      else block.style.height = `${height * lh}px`;
    }
    reveal();
    const focusable = rowAt(focusRow);
    if (interactive && focusable && focusable.getAttribute('tabindex') !== '0') focusable.setAttribute('tabindex', '0');
  };

  /** Follows the field's scroll position as it is now. */
  const shift = () => {
    readView();
    place();
  };
  /** Builds the rows near the view and moves them with the field. */
  const place = () => {
    reveal();
    numbers.style.transform = `translateY(${-view.top}px)`;
  };

  /**
   * Brings the rows up to date with the field's text and width. Lines that did not change keep
   * their measured counts while the width and the font stay; `remeasure` measures every line
   * again (the geometry or the font changed).
   * @param {boolean} [force] render the marks again even if text and width are unchanged
   * @param {boolean} [remeasure]
   * @returns {boolean} whether the rows were rebuilt
   */
  const update = (force = false, remeasure = false) => {
    if (remeasure) {
      lines = null;
      measurer.forget();
    }
    if (field.getClientRects().length === 0 || field.clientWidth === 0) return false;
    readView();
    const current = text();
    const width = field.clientWidth;
    let rebuilt = false;
    if (current !== lastText || width !== lastWidth || lines === null) {
      if ((width !== lastWidth || !measurer.prepared()) && measurer.prepare()) lines = null;
      const next = split(current);
      counts = measurer.counts(current, next, lines, counts);
      lines = next;
      render();
      lastText = current;
      lastWidth = width;
      rebuilt = true;
    } else if (force) {
      render();
    }
    place();
    return rebuilt;
  };

  /** Heights of the rows in px, as they are on screen. */
  const heights = () => {
    update();
    const lh = measurer.lineHeight();
    return counts.map((c) => c * lh);
  };
  return { update, shift, heights, counts: () => counts, countedText: () => lastText, lineHeight: () => measurer.lineHeight(),
    /** The scroll position and visible height the gutter last read. */
    view: () => view };
}

/**
 * Binds the editor surface and returns its operations for the controller.
 * @param {import('./app.js').Context} ctx
 */
export function initEditor(ctx) {
  const code = /** @type {HTMLTextAreaElement} */ (ctx.el('code'));
  const inputData = /** @type {HTMLTextAreaElement} */ (ctx.el('input-data'));
  const output = /** @type {HTMLElement} */ (ctx.el('output'));
  // The code's lines, split once per text for both the layer and the code gutter.
  /** @type {string | null} */
  let splitText = null;
  /** @type {string[]} */
  let splitLines = [];
  const codeLines = (/** @type {string} */ text) => {
    if (text !== splitText) {
      splitLines = text.split('\n');
      splitText = text;
    }
    return splitLines;
  };
  const layer = createHighlightLayer(ctx.el('code-highlight'), codeLines);

  // ---- Highlight refresh: coalesced, and watched for text the program changed ----
  let pending = false;
  /** @type {string | null} */
  let seenText = null;
  /** @type {string | null} */
  let seenMode = null;
  const syncScroll = () => {
    const highlight = ctx.el('code-highlight');
    layer.reveal(code.scrollTop, code.clientHeight || highlight.clientHeight || 800);
    highlight.scrollTop = code.scrollTop;
    highlight.scrollLeft = code.scrollLeft;
    codeGutter.shift();
  };
  /**
   * Redraws the changed blocks of the highlight layer. Reading the geometry (the gutter's
   * measuring, the scroll offsets) waits for the next repaint, so that a keystroke makes the
   * browser lay out the page once rather than after every handler.
   * @param {boolean} [now] measure and follow at once (the program changed the text)
   */
  const updateHighlight = (now = false) => {
    pending = false;
    seenText = code.value;
    seenMode = ctx.state.mode;
    if (now) {
      // The gutter reads the geometry and counts the rows first; then the layer's new blocks are
      // made and given their heights, and all of it is laid out once, when the scroll positions
      // are followed.
      plainCodeGutter.update();
      layer.render(seenText, seenMode);
      sizeBlocks();
      syncScroll();
    } else {
      layer.render(seenText, seenMode);
      laterCode();
    }
  };
  const requestHighlight = () => {
    if (pending) return;
    pending = true;
    queueMicrotask(() => { if (pending) updateHighlight(); });
  };
  code.addEventListener('input', requestHighlight);
  code.addEventListener('compositionend', requestHighlight);
  code.addEventListener('keyup', requestHighlight);
  code.addEventListener('scroll', syncScroll);
  for (const id of ['glossa', 'pseudo', 'new', 'format-code', 'run', 'step-into', 'step-over']) {
    ctx.el(id).addEventListener('click', requestHighlight);
  }
  ctx.el('file').addEventListener('change', () => setTimeout(requestHighlight, 0));
  const workspace = ctx.el('workspace');
  if (workspace) {
    new MutationObserver(() => {
      if (code.value !== seenText || ctx.state.mode !== seenMode) requestHighlight();
    }).observe(workspace, { attributes: true, attributeFilter: ['class', 'hidden'], subtree: true });
  }

  // ---- Gutters ----
  const plainCodeGutter = createGutter({
    field: code,
    gutter: ctx.el('code-lines'),
    text: () => code.value,
    split: codeLines,
    breakpoints: ctx.state.breakpoints,
    onToggle: (line) => ctx.onToggleBreakpoint(line),
  });
  // The highlight blocks take their heights from the code gutter's counts.
  const sizeBlocks = () => {
    layer.size(plainCodeGutter.countedText(), plainCodeGutter.counts(), plainCodeGutter.lineHeight());
    const view = plainCodeGutter.view();
    layer.reveal(view.top, view.height);
  };
  const codeGutter = {
    ...plainCodeGutter,
    /** @param {boolean} [force] @param {boolean} [remeasure] */
    update(force = false, remeasure = false) {
      const rebuilt = plainCodeGutter.update(force, remeasure);
      if (rebuilt) sizeBlocks();
      return rebuilt;
    },
  };
  // At the next repaint: the code gutter, the heights of new highlight blocks, the scroll offsets.
  let codeAsked = false;
  const laterCode = () => {
    if (codeAsked) return;
    codeAsked = true;
    requestAnimationFrame(() => {
      codeAsked = false;
      codeGutter.update();
      sizeBlocks();
      syncScroll();
    });
  };
  const inputGutter = createGutter({ field: inputData, gutter: ctx.el('input-lines'), text: () => inputData.value });
  const outputGutter = createGutter({ field: output, gutter: ctx.el('output-lines'), text: () => output.textContent ?? '' });
  const gutters = [codeGutter, inputGutter, outputGutter];

  /** Runs `f` once at the next repaint, however often it is asked for before. */
  const onNextFrame = (/** @type {() => void} */ f) => {
    let asked = false;
    return () => {
      if (asked) return;
      asked = true;
      requestAnimationFrame(() => { asked = false; f(); });
    };
  };
  const fieldsOf = /** @type {[HTMLElement, ReturnType<typeof createGutter>][]} */ ([[code, codeGutter], [inputData, inputGutter], [output, outputGutter]]);
  const resize = new ResizeObserver((entries) => {
    layer.forgetLayout();
    for (const entry of entries) {
      for (const [field, gutter] of fieldsOf) if (field === entry.target) laterUpdate.get(gutter)?.();
    }
  });
  /** @type {Map<ReturnType<typeof createGutter>, () => void>} */
  const laterUpdate = new Map();
  for (const [field, gutter] of fieldsOf) {
    laterUpdate.set(gutter, gutter === codeGutter ? laterCode : onNextFrame(() => gutter.update()));
    field.addEventListener('scroll', () => gutter.shift());
    resize.observe(field);
  }
  code.addEventListener('input', laterCode);
  inputData.addEventListener('input', /** @type {() => void} */ (laterUpdate.get(inputGutter)));
  const laterOutput = /** @type {() => void} */ (laterUpdate.get(outputGutter));
  new MutationObserver(laterOutput).observe(output, { childList: true, characterData: true, subtree: true });

  document.addEventListener('kuv:breakpoints', () => codeGutter.update(true));
  // The caret moved or the text changed: both editors' gutters follow at the next repaint
  // (nothing is drawn in between), together with the work the keystroke itself asked for.
  document.addEventListener('kuv:position', () => {
    laterCode();
    /** @type {() => void} */ (laterUpdate.get(inputGutter))();
  });
  document.addEventListener('kuv:layout', () => {
    layer.forgetLayout();
    for (const gutter of gutters) gutter.update(true, true);
  });
  for (const id of ['tab-code', 'tab-input', 'open', 'format-code', 'new', 'glossa', 'pseudo', 'run', 'step-into', 'step-over']) {
    ctx.el(id).addEventListener('click', () => setTimeout(() => { for (const gutter of gutters) gutter.update(true); }, 0));
  }
  // Text drawn in a fallback font until the editor font arrives: measure again with the real one.
  document.fonts?.addEventListener?.('loadingdone', () => {
    layer.forgetLayout();
    for (const gutter of gutters) gutter.update(true, true);
  });

  // ---- Caret line indicator ----
  /** @param {boolean} [announce] false when only the shown field changed (switching tabs) */
  const updatePosition = (announce = true) => {
    const field = ctx.el('tab-input').classList.contains('active') ? inputData : code;
    const text = field.value;
    const caret = field.selectionStart;
    let line = 1;
    for (let i = text.indexOf('\n'); i >= 0 && i < caret; i = text.indexOf('\n', i + 1)) line++;
    ctx.el('position').textContent = `Γρ. ${line}`;
    if (announce) document.dispatchEvent(new CustomEvent('kuv:position'));
  };
  for (const field of [code, inputData]) {
    field.addEventListener('keyup', () => updatePosition());
    field.addEventListener('click', () => updatePosition());
  }
  inputData.addEventListener('input', () => updatePosition());

  updateHighlight(true);
  for (const gutter of gutters) gutter.update();

  return {
    /** Redraws the highlight layer now (after the program changed the text) and the code gutter. */
    refresh: () => updateHighlight(true),
    updatePosition,
    rowHeights: () => codeGutter.heights(),
    syncScroll,
    refreshOutput: laterOutput,
  };
}
