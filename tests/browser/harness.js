// Shared set-up of the browser tests: the page as served by kyrtavo-serve, in Debian's Chromium
// driven by Playwright. Each test file starts one server and one browser; each test opens a fresh
// page in its own context (empty storage unless told otherwise).
'use strict';
const { spawn } = require('node:child_process');
const path = require('node:path');
const fs = require('node:fs');
const readline = require('node:readline');
const { before, after } = require('node:test');
const { chromium } = require('playwright-core');

const ROOT = path.join(__dirname, '..', '..');
const CHROMIUM_ARGS = [
  '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
];

function serverBinary() {
  const candidates = [process.env.KUV_SERVE, path.join(ROOT, 'build', 'release', 'kyrtavo-serve')]
    .filter(Boolean);
  const found = candidates.find((file) => fs.existsSync(file));
  if (!found) throw new Error('kyrtavo-serve is not built (scripts/build release)');
  return found;
}

/**
 * Starts kyrtavo-serve on a free port; resolves to { url, stop() }.
 * @param {string[]} [args] extra arguments (a folder); default: build/web
 */
function startServer(args = [path.join(ROOT, 'build', 'web')]) {
  const child = spawn(serverBinary(), ['--port', '0', ...args], { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    const lines = readline.createInterface({ input: child.stdout });
    lines.once('line', (line) => resolve({ url: line.trim(), stop: () => child.kill() }));
    child.once('error', reject);
    child.once('exit', (code) => reject(new Error(`kyrtavo-serve exited with ${code}`)));
  });
}

async function launch() {
  return chromium.launch({ executablePath: process.env.KUV_CHROMIUM || '/usr/bin/chromium', args: CHROMIUM_ARGS });
}

/**
 * Opens the page in a fresh context and waits until the controller is ready.
 * @param {import('playwright-core').Browser} browser
 * @param {string} url
 * @param {{ storage?: Record<string, string>, width?: number, height?: number, init?: string }} [options]
 */
async function openPage(browser, url, options = {}) {
  const context = await browser.newContext({
    viewport: { width: options.width || 1360, height: options.height || 900 },
    acceptDownloads: true,
  });
  if (options.storage) {
    await context.addInitScript((entries) => {
      for (const [key, value] of Object.entries(entries)) {
        try { localStorage.setItem(key, value); } catch { /* refused */ }
      }
    }, options.storage);
  }
  if (options.init) await context.addInitScript(options.init);
  const page = await context.newPage();
  page.on('pageerror', (error) => { page.kuvErrors = (page.kuvErrors || []).concat(String(error)); });
  await page.goto(url);
  await page.waitForFunction(() => document.getElementById('position')?.textContent !== '');
  return page;
}

/** Replaces the code editor's text as a paste would. */
async function setCode(page, text) {
  await page.locator('#code').fill(text);
}

/** Waits until the status line shows the text. */
async function waitStatus(page, text, timeout = 15000) {
  await page.waitForFunction((t) => document.getElementById('status').textContent === t, text, { timeout });
}

/** The console's visible text, without the inline field. */
async function outputText(page) {
  return page.evaluate(() => {
    let text = '';
    for (const node of document.getElementById('output').childNodes) {
      if (node.nodeType === 1 && node.classList.contains('console-input')) continue;
      text += node.textContent;
    }
    return text;
  });
}

/**
 * One server and one browser for the test file that calls it (started before its first test,
 * closed after its last); the returned object holds them once started.
 * @returns {{ server: { url: string, stop(): void }, browser: import('playwright-core').Browser }}
 */
function useBrowser() {
  const env = /** @type {any} */ ({});
  before(async () => {
    env.server = await startServer();
    env.browser = await launch();
  });
  after(async () => {
    await env.browser?.close();
    env.server?.stop();
  });
  return env;
}

module.exports = { ROOT, startServer, launch, openPage, setCode, waitStatus, outputText, useBrowser };
