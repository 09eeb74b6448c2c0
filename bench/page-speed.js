// Page speed, measured in headless Chromium against the page as served by kyrtavo-serve:
//   run   from the ▶ Εκτέλεση click to a hello-world program's text in the console
//   step  from F7 at a pause to the next paused line shown (status, selection)
// Each is timed inside the page (performance.now() around the event and the observed change),
// 20 times after one warm-up; the median, minimum and maximum are printed in milliseconds. Runs
// are 300 ms apart, about the quickest a student clicks again: the page uses idle time to have
// the next run's worker loaded.
//
//   node bench/page-speed.js [--runs N]
'use strict';
const { startServer, launch, openPage, setCode } = require('../tests/browser/harness.js');

const runs = Number(process.argv[process.argv.indexOf('--runs') + 1]) || 20;
const HELLO = "ΠΡΟΓΡΑΜΜΑ Γεια\nΑΡΧΗ\n  ΓΡΑΨΕ 'Γεια σου, κόσμε!'\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n";
const STEPS = ['ΠΡΟΓΡΑΜΜΑ Βήματα', 'ΜΕΤΑΒΛΗΤΕΣ', '  ΑΚΕΡΑΙΕΣ: ι, σ', 'ΑΡΧΗ', '  σ <- 0',
  '  ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ 100000', '    σ <- σ + ι', '  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ', 'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ', ''].join('\n');

const stats = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  const median = sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
  return `median ${median.toFixed(1)} ms (min ${sorted[0].toFixed(1)}, max ${sorted[sorted.length - 1].toFixed(1)}, n=${values.length})`;
};

(async () => {
  const server = await startServer();
  const browser = await launch();
  const page = await openPage(browser, server.url);
  await page.waitForTimeout(500);  // the page's own start-up (engine compilation) is not a run

  await setCode(page, HELLO);
  const runTimes = [];
  for (let i = 0; i <= runs; i++) {
    const ms = await page.evaluate(() => new Promise((resolve) => {
      const output = document.getElementById('output');
      const t0 = performance.now();
      const observer = new MutationObserver(() => {
        if (output.textContent.includes('Γεια σου, κόσμε!')) {
          observer.disconnect();
          resolve(performance.now() - t0);
        }
      });
      observer.observe(output, { childList: true, subtree: true, characterData: true });
      document.getElementById('run').click();
    }));
    if (i > 0) runTimes.push(ms);
    await page.waitForFunction(() => document.getElementById('status').textContent === 'Ολοκληρώθηκε');
    await page.waitForTimeout(300);
  }

  await setCode(page, STEPS);
  const stepTimes = [];
  await page.click('#step-into');
  await page.waitForFunction(() => /^Παύση/.test(document.getElementById('status').textContent));
  for (let i = 0; i <= runs; i++) {
    const ms = await page.evaluate(() => new Promise((resolve) => {
      const status = document.getElementById('status');
      const before = status.textContent;
      const t0 = performance.now();
      const observer = new MutationObserver(() => {
        if (/^Παύση/.test(status.textContent) && status.textContent !== before) {
          observer.disconnect();
          resolve(performance.now() - t0);
        }
      });
      observer.observe(status, { childList: true, subtree: true, characterData: true });
      document.dispatchEvent(new KeyboardEvent('keydown', { key: 'F7', bubbles: true }));
    }));
    if (i > 0) stepTimes.push(ms);
  }
  console.log(`run → text in console: ${stats(runTimes)}`);
  console.log(`F7 → next pause shown: ${stats(stepTimes)}`);
  await browser.close();
  server.stop();
})().catch((error) => { console.error(error); process.exit(1); });
