#!/usr/bin/env node
// The editor's speed on large programs, in headless Chromium against the page served by
// kyrtavo-serve (build/web, built by scripts/build-web):
//
//  1. Typing: a 3,000-line program is opened; 50 letters are typed in its middle, one at a time.
//     Per keystroke the page's own work is timed: the handlers of the key and of its input
//     (typing aids, highlight refresh, caret line indicator) and the whole next frame (the
//     gutters' updates, style, layout and paint). Goal: median ≤ 16 ms.
//  2. Opening a 2 MB file: from the file being chosen to the frame in which the program is
//     coloured and numbered as far as it is seen (every gutter row present, every highlight
//     block in view built, the layer as tall as the field's text). Goal: ≤ 1 s.
//
// Usage: node bench/editor-typing.js [--keys N] [--lines N] [--runs N]
// (KUV_SERVE: another kyrtavo-serve binary; KUV_CHROMIUM: another Chromium.)
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { startServer, launch, openPage } = require('../tests/browser/harness.js');

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 ? Number(args[i + 1]) : fallback;
};
const KEYS = option('--keys', 50);
const LINES = option('--lines', 3000);
const RUNS = option('--runs', 3);

/** A realistic ΓΛΩΣΣΑ program of about `lines` lines: keywords, literals, comments, nesting. */
function program(lines) {
  const body = [];
  let i = 0;
  while (body.length < lines - 6) {
    body.push(
      `  ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ ${i + 10} ! βρόχος ${i}`,
      `    ΑΝ Π[ι] > μέγιστο ΚΑΙ ι MOD 2 = 0 ΤΟΤΕ`,
      `      μέγιστο <- Π[ι] + Α_Τ(ι - ${i}) * 2`,
      `      ΓΡΑΨΕ 'Νέο μέγιστο: ', μέγιστο, " στη θέση ", ι`,
      `    ΑΛΛΙΩΣ`,
      `      σύνολο <- σύνολο + Π[ι] DIV 3`,
      `    ΤΕΛΟΣ_ΑΝ`,
      `  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ`);
    i++;
  }
  return ['ΠΡΟΓΡΑΜΜΑ Μεγάλο', 'ΜΕΤΑΒΛΗΤΕΣ', '  ΑΚΕΡΑΙΕΣ: ι, μέγιστο, σύνολο, Π[100]', 'ΑΡΧΗ',
    ...body, 'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ'].join('\n');
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

/** Where the files to open are written; removed when the benchmark ends. */
const FILES = fs.mkdtempSync(path.join(os.tmpdir(), 'kuv-bench-'));
process.on('exit', () => fs.rmSync(FILES, { recursive: true, force: true }));

/**
 * Chooses a file in «Άνοιγμα αρχείου». The file is written to disk and handed over by its path,
 * as a student's choice reaches the page: a file given as a buffer would be rebuilt by script
 * inside the page first, and the garbage of that copy would be collected during the measured
 * open. The browser reads the file only when the page asks for its bytes, so it stays on disk.
 */
async function openFile(page, name, text) {
  const file = path.join(FILES, name);
  fs.writeFileSync(file, text);
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#open')]);
  await chooser.setFiles(file);
}

/**
 * Installs the keystroke timer in the page. A keystroke's cost is the page's work for it: the
 * handlers of the key and of its input (typing aids, highlight refresh, caret line indicator),
 * then the whole next frame, from its animation-frame callbacks (the gutters' updates) through
 * style, layout and paint to the end of the frame's task.
 */
const TIMER = () => {
  const times = [];
  let start = 0;
  let handled = 0;
  const channel = new MessageChannel();
  /** @type {(() => void)[]} */
  const afterFrame = [];
  channel.port1.onmessage = () => afterFrame.shift()?.();
  window.addEventListener('keydown', () => { start = performance.now(); handled = 0; }, true);
  document.addEventListener('input', () => {
    // After the field's own handlers and the microtasks they queued (the highlight refresh).
    queueMicrotask(() => { handled += performance.now() - start; });
  });
  window.addEventListener('keyup', () => { start = performance.now(); }, true);
  document.addEventListener('keyup', () => {
    queueMicrotask(() => {
      handled += performance.now() - start;
      const keyWork = handled;
      // Registered before the page's own callbacks of the next frame, so they are counted; the
      // message posted from it is handled once the frame has been drawn.
      requestAnimationFrame(() => {
        const frameStart = performance.now();
        afterFrame.push(() => times.push(keyWork + performance.now() - frameStart));
        channel.port2.postMessage(0);
      });
    });
  });
  /** @type {any} */ (window).kuvKeyTimes = times;
};

async function typing(browser, url) {
  const page = await openPage(browser, url);
  const text = program(LINES);
  await openFile(page, 'big.kuv', text);
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Άνοιξε'), null, { timeout: 120000 });
  const lines = text.split('\n').length;
  // The caret at the start of a statement in the middle of the program.
  await page.evaluate((line) => {
    const code = document.getElementById('code');
    let at = 0;
    for (let i = 0; i < line; i++) at = code.value.indexOf('\n', at) + 1;
    code.focus();
    code.setSelectionRange(at + 6, at + 6);
    code.scrollTop = (line - 8) * 28;
    code.dispatchEvent(new Event('scroll'));
  }, Math.floor(lines / 2));
  await page.evaluate(TIMER);
  await page.waitForTimeout(300);
  for (let k = 0; k < KEYS; k++) {
    await page.keyboard.press('x');
    await page.waitForTimeout(30);
  }
  await page.waitForFunction((n) => window.kuvKeyTimes.length >= n, KEYS, { timeout: 120000 });
  const times = await page.evaluate(() => window.kuvKeyTimes);
  const row = await page.evaluate(() => {
    const code = document.getElementById('code');
    const line = code.value.slice(0, code.selectionStart).split('\n').length - 1;
    return document.querySelector(`#code-lines .gutter-row[data-line="${line}"] .gutter-visual-line`)?.textContent === String(line + 1);
  });
  if (!row) throw new Error('the gutter does not number the line being typed in');
  await page.context().close();
  return { lines, times };
}

/** About 2 MB of ΓΛΩΣΣΑ in UTF-8 (just under the limit). */
function twoMegabytes() {
  const unit = program(1000).split('\n').slice(4, -1).join('\n') + '\n';
  const head = 'ΠΡΟΓΡΑΜΜΑ Μεγάλο\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: ι, μέγιστο, σύνολο, Π[100]\nΑΡΧΗ\n';
  const tail = 'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n';
  let text = head;
  while (Buffer.byteLength(text + unit + tail) <= 2097152) text += unit;
  return text + tail;
}

async function opening(browser, url, text) {
  const page = await openPage(browser, url);
  const lines = text.split('\n').length;
  await page.evaluate((expected) => {
    /** @type {any} */ (window).kuvOpened = new Promise((resolve, reject) => {
      document.getElementById('file').addEventListener('change', () => {
        const start = performance.now();
        const check = () => {
          // Numbered as far as the student can see, the same way: the gutter's blocks in view hold
          // their rows, one block per 64 lines, and the gutter is exactly as tall as the layer.
          const gutter = document.getElementById('code-lines');
          const box = gutter.getBoundingClientRect();
          const gutterBlocks = [...gutter.querySelectorAll('.gutter-rows')];
          const numbered = gutterBlocks.length === Math.ceil(expected / 64) && gutterBlocks.filter((block) => {
            const r = block.getBoundingClientRect();
            return r.bottom > box.top && r.top < box.bottom;
          }).every((block) => block.childElementCount > 0);
          const layer = document.getElementById('code-highlight');
          // Coloured as far as the student can see: every block of the layer in view is built
          // (off-screen blocks are built when they scroll into view, before they are painted),
          // and the layer is exactly as tall as the field's text.
          const view = layer.getBoundingClientRect();
          const inView = [...layer.children].filter((block) => {
            const r = block.getBoundingClientRect();
            return r.bottom > view.top && r.top < view.bottom;
          });
          const built = inView.length > 0 && inView.every((block) => block.childNodes.length > 0);
          const code = document.getElementById('code');
          const numbersHeight = gutter.querySelector('.line-numbers').getBoundingClientRect().height;
          const layerStyle = getComputedStyle(layer);
          const textHeight = layer.scrollHeight - parseFloat(layerStyle.paddingTop) - parseFloat(layerStyle.paddingBottom);
          if (numbered && Math.abs(numbersHeight - textHeight) < 1 && built && layer.scrollHeight === code.scrollHeight && layer.querySelector('.syn-keyword')) {
            void document.body.offsetHeight;
            resolve(performance.now() - start);
          } else if (performance.now() - start > 20000) {
            reject(new Error(`not coloured and numbered after 20 s: ${JSON.stringify({ numbered, built, numbersHeight, textHeight,
              layer: layer.scrollHeight, code: code.scrollHeight, keyword: !!layer.querySelector('.syn-keyword') })}`));
          } else {
            requestAnimationFrame(check);
          }
        };
        requestAnimationFrame(check);
      }, { capture: true, once: true });
    });
  }, lines);
  await openFile(page, 'big.kuv', text);
  const ms = await page.evaluate(() => window.kuvOpened);
  await page.context().close();
  return { lines, bytes: Buffer.byteLength(text), ms };
}

(async () => {
  const server = await startServer();
  const browser = await launch();
  try {
    const { lines, times } = await typing(browser, server.url);
    const sorted = [...times].sort((a, b) => a - b);
    console.log(`typing in a ${lines}-line program: ${times.length} keystrokes, median ${median(times).toFixed(1)} ms, ` +
      `90th percentile ${sorted[Math.floor(sorted.length * 0.9)].toFixed(1)} ms, max ${sorted.at(-1).toFixed(1)} ms (goal: median ≤ 16 ms)`);
    const text = twoMegabytes();
    const results = [];
    for (let r = 0; r < RUNS; r++) results.push(await opening(browser, server.url, text));
    console.log(`opening ${results[0].bytes} bytes (${results[0].lines} lines) until coloured and numbered: ` +
      `${results.map((x) => x.ms.toFixed(0)).join(', ')} ms, median ${median(results.map((x) => x.ms)).toFixed(0)} ms (goal: ≤ 1000 ms)`);
  } finally {
    await browser.close();
    server.stop();
  }
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
