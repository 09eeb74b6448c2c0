// Screenshots of the page for a visual check: both themes, side by side and stacked, at 1360×900
// and at 800 and 500 px wide, with a program paused in its loop (console, variables and
// condition filled in). Writes PNG files into the folder given (default build/screenshots).
//
//   node tools/page-screenshots.js [FOLDER]
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const { startServer, launch, openPage, setCode, waitStatus } = require('../tests/browser/harness.js');

const out = process.argv[2] || path.join(__dirname, '..', 'build', 'screenshots');
const PROGRAM = `ΠΡΟΓΡΑΜΜΑ Μέσος_όρος
! Ο μέσος όρος των βαθμών μιας τάξης
ΣΤΑΘΕΡΕΣ
  Ν = 3
ΜΕΤΑΒΛΗΤΕΣ
  ΑΚΕΡΑΙΕΣ: ι
  ΠΡΑΓΜΑΤΙΚΕΣ: Β[Ν], σ
ΑΡΧΗ
  σ <- 0
  ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ Ν
    ΓΡΑΨΕ 'Βαθμός ', ι, ': '
    ΔΙΑΒΑΣΕ Β[ι]
    σ <- σ + Β[ι]
  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ
  ΑΝ σ / Ν >= 10 ΤΟΤΕ
    ΓΡΑΨΕ 'Μέσος όρος: ', σ / Ν
  ΤΕΛΟΣ_ΑΝ
ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ
`;

(async () => {
  fs.mkdirSync(out, { recursive: true });
  const server = await startServer();
  const browser = await launch();
  for (const theme of ['light', 'dark']) {
    for (const layout of ['side', 'stacked']) {
      for (const [width, height] of [[1360, 900], [800, 1000], [500, 1000]]) {
        const page = await openPage(browser, server.url, {
          width, height,
          storage: { 'kuv.theme': theme, 'kuv.layout': layout === 'stacked' ? 'vertical' : 'horizontal' },
        });
        await setCode(page, PROGRAM);
        await page.locator('#code').press('Control+Home');
        await page.click('#tab-input');
        await page.locator('#input-data').fill('15\n18.5\n');
        await page.click('#tab-code');
        // The breakpoint's row brought into view as a student would, with the wheel.
        const field = await page.locator('#code').boundingBox();
        await page.mouse.move(field.x + field.width / 2, field.y + field.height / 2);
        await page.mouse.wheel(0, 200);
        await page.waitForTimeout(100);
        await page.locator('#code-lines .gutter-row').nth(12).click();
        await page.click('#run');
        await waitStatus(page, 'Παύση στη γραμμή 13');
        await page.screenshot({ path: path.join(out, `${theme}-${layout}-${width}.png`), fullPage: width < 1360 });
        await page.context().close();
      }
    }
  }
  await browser.close();
  server.stop();
  console.log(`screenshots in ${out}`);
})().catch((error) => { console.error(error); process.exit(1); });
