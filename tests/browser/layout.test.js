// Layout, theme and preferences as a student uses them: the workspace divider, the stacked
// layout, the theme, maximised panels, the About dialog, the decimals, and a preference store
// that refuses every write.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { openPage, setCode, waitStatus, useBrowser } = require('./harness.js');

const env = useBrowser();

const split = (page) => page.evaluate(() => document.getElementById('workspace').style.getPropertyValue('--split'));
const ready = (page) => page.waitForFunction(() => document.getElementById('position')?.textContent !== '');

test('the workspace divider stops at the smallest panel; a double click splits evenly; keys move it', async () => {
  const page = await openPage(env.browser, env.server.url);
  assert.equal(await split(page), '55.0000%');
  const box = await page.locator('#workspace').boundingBox();
  const divider = await page.locator('#workspace-divider').boundingBox();
  await page.mouse.move(divider.x + 9, divider.y + 100);
  await page.mouse.down();
  await page.mouse.move(box.x - 50, divider.y + 100, { steps: 3 });
  await page.mouse.up();
  const available = box.width - 18;
  const low = Math.max(Math.min(120, Math.max(35, 0.2 * available)) / available, 0.12);
  assert.equal(await split(page), `${(low * 100).toFixed(4)}%`);
  const editor = await page.locator('.editor-panel').boundingBox();
  assert.ok(Math.abs(editor.width - (low * box.width - 9)) < 1.5, `editor ${editor.width}`);
  await page.dblclick('#workspace-divider');
  assert.equal(await split(page), '50.0000%');
  await page.keyboard.press('ArrowRight');
  assert.equal(await split(page), `${((0.5 + 24 / available) * 100).toFixed(4)}%`);
  await page.keyboard.press('Home');
  assert.equal(await split(page), '50.0000%');
  await page.context().close();
});

test('the stacked layout and the dark theme are remembered', async () => {
  const page = await openPage(env.browser, env.server.url);
  await page.click('#layout-toggle');
  await page.click('#theme-toggle');
  const look = () => page.evaluate(() => ({
    stacked: document.getElementById('workspace').classList.contains('layout-vertical'),
    layout: document.getElementById('layout-toggle').textContent,
    pressed: document.getElementById('layout-toggle').getAttribute('aria-pressed'),
    orientation: document.getElementById('workspace-divider').getAttribute('aria-orientation'),
    theme: document.documentElement.getAttribute('data-theme'),
    label: document.getElementById('theme-label').textContent,
    name: document.getElementById('theme-toggle').getAttribute('aria-label'),
  }));
  const expected = {
    stacked: true, layout: '▥ Δίπλα δίπλα', pressed: 'true', orientation: 'horizontal',
    theme: 'dark', label: 'Φωτεινό', name: 'Φωτεινή εμφάνιση',
  };
  assert.deepEqual(await look(), expected);
  await page.reload();
  await ready(page);
  assert.deepEqual(await look(), expected);
  await page.context().close();
});

test('maximising the output while input is pending puts the caret in the console field', async () => {
  const page = await openPage(env.browser, env.server.url);
  await setCode(page, ['ΠΡΟΓΡΑΜΜΑ Είσοδος', 'ΜΕΤΑΒΛΗΤΕΣ', '  ΑΚΕΡΑΙΕΣ: α', 'ΑΡΧΗ', '  ΔΙΑΒΑΣΕ α',
    'ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ', ''].join('\n'));
  await page.click('#run');
  await waitStatus(page, 'Αναμονή εισόδου');
  await page.click('#variables-toggle');  // focus elsewhere first
  await page.click('#expand-output');
  assert.equal(await page.evaluate(() => document.activeElement?.classList.contains('console-input')), true);
  assert.equal(await page.textContent('#expand-output'), '↙');
  assert.equal(await page.getAttribute('#expand-output', 'title'), 'Επαναφορά Οθόνης εκτέλεσης');
  assert.ok(await page.locator('.editor-panel').isHidden());
  // Restored, the console field is still there; maximising the code focuses the code.
  await page.click('#expand-output');
  assert.equal(await page.textContent('#expand-output'), '⛶');
  assert.equal(await page.locator('#output .console-input').count(), 1);
  await page.click('#expand-code');
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'code');
  assert.ok(await page.locator('.console-panel').isHidden());
  await page.click('#expand-code');
  assert.equal(await page.evaluate(() => document.getElementById('workspace').className), 'workspace');
  await page.context().close();
});

test('the About dialog opens and closes by its button and its backdrop', async () => {
  const page = await openPage(env.browser, env.server.url);
  const open = () => page.evaluate(() => document.getElementById('about-dialog').open);
  await page.click('#about-button');
  assert.equal(await open(), true);
  await page.click('#about-close');
  assert.equal(await open(), false);
  await page.click('#about-button');
  await page.mouse.click(5, 5);
  assert.equal(await open(), false);
  await page.context().close();
});

test('the decimals choice is remembered only when it is one of the list', async () => {
  for (const [stored, shown] of [['3', '3'], ['auto', 'auto'], ['16', '8'], ['x', '8']]) {
    const page = await openPage(env.browser, env.server.url, { storage: { 'kuv.decimals': stored } });
    assert.equal(await page.inputValue('#decimals'), shown, stored);
    await page.context().close();
  }
  const page = await openPage(env.browser, env.server.url);
  await page.selectOption('#decimals', '0');
  await page.reload();
  await ready(page);
  assert.equal(await page.inputValue('#decimals'), '0');
  await page.context().close();
});

test('a preference store that refuses every write leaves every control working', async () => {
  const page = await openPage(env.browser, env.server.url, {
    init: 'Storage.prototype.setItem = function () { throw new DOMException("refused", "QuotaExceededError"); };',
  });
  await page.click('#theme-toggle');
  await page.click('#layout-toggle');
  await page.click('#variables-toggle');
  await page.selectOption('#decimals', '4');
  await page.dblclick('#workspace-divider');
  const state = await page.evaluate(() => ({
    theme: document.documentElement.getAttribute('data-theme'),
    stacked: document.getElementById('workspace').classList.contains('layout-vertical'),
    hidden: document.getElementById('workspace-shell').classList.contains('variables-hidden'),
    decimals: document.getElementById('decimals').value,
    split: document.getElementById('workspace').style.getPropertyValue('--split'),
  }));
  assert.deepEqual(state, { theme: 'dark', stacked: true, hidden: true, decimals: '4', split: '50.0000%' });
  await page.click('#variables-toggle');
  const box = await page.locator('#variables-divider').boundingBox();
  await page.mouse.move(box.x + 5, box.y + box.height / 2);
  await page.mouse.down();
  await page.mouse.move(5, box.y + box.height / 2, { steps: 3 });
  await page.mouse.up();
  assert.equal(await page.evaluate(() => Math.round(document.getElementById('variables-panel').getBoundingClientRect().width)), 580);
  assert.equal(page.kuvErrors, undefined);
  await page.context().close();
});

test('the workspace height follows the window and is dropped on a narrow one', async () => {
  const page = await openPage(env.browser, env.server.url, { width: 1360, height: 900 });
  const height = () => page.evaluate(() => document.getElementById('workspace').style.getPropertyValue('--workspace-height'));
  const fixed = parseInt(await height(), 10);
  assert.ok(fixed >= 440, String(fixed));
  await page.setViewportSize({ width: 800, height: 900 });
  await page.waitForFunction(() => document.getElementById('workspace').style.getPropertyValue('--workspace-height') === '');
  await page.setViewportSize({ width: 1360, height: 1000 });
  await page.waitForFunction((h) => parseInt(document.getElementById('workspace').style.getPropertyValue('--workspace-height'), 10) === h + 100, fixed);
  await page.context().close();
});

test('a refused full screen only changes the button\'s tooltip', async () => {
  const page = await openPage(env.browser, env.server.url, {
    init: 'Element.prototype.requestFullscreen = function () { return Promise.reject(new TypeError("refused")); };',
  });
  await page.click('#fullscreen-toggle');
  await page.waitForFunction(() => document.getElementById('fullscreen-toggle').title === 'Ο browser δεν επέτρεψε την πλήρη οθόνη');
  assert.equal(await page.textContent('#fullscreen-toggle'), '⛶ Πλήρης οθόνη');
  assert.equal(await page.getAttribute('#fullscreen-toggle', 'aria-pressed'), 'false');
  assert.equal(await page.getAttribute('#fullscreen-toggle', 'aria-label'), 'Πλήρης οθόνη');
  await page.context().close();
});
