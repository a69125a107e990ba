// The web player in headless Chromium: what the page shows equals what the native headless
// player shows at the same retrace; keys, files, addresses and bad files behave.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  distDir, startServer, launchBrowser, openPage, nativeScreen, nativeTrace, nativeEnd,
  variantImage, scaleSharpBilinear, nativeComplaints, scratchDir,
} from './support.mjs';
import { writeFileSync } from 'node:fs';
import path from 'node:path';

let browser;
let server;

const embedPage = (body) => Buffer.from('<!doctype html><meta charset="utf-8">' +
  `<link rel="icon" href="data:,"><script type="module" src="../embed.js"></script>${body}`);
let variant;
let halting;
let calling; // file: an interrupt the emulated PC lacks, two retraces, then stuck

before(async () => {
  variant = variantImage([2, 4, 4]); // text-mode fade, rise, drop
  // The demo with CLI, HLT at the entry of its code area: the x86 engine stops there.
  halting = Buffer.from(variant.bytes);
  halting[224] = 0xfa;
  halting[225] = 0xf4;
  // Two retrace waits, then a loop that never reads the retrace status again.
  const stuck = Buffer.from(variant.bytes);
  Buffer.from('bada03eca80875fbeca80874fbbada03eca80875fbeca80874fb40ebfd', 'hex').copy(stuck, 224);
  const callingStuck = Buffer.from(stuck);
  Buffer.from('cd33bada03eca80875fbeca80874fbbada03eca80875fbeca80874fb40ebfd', 'hex')
    .copy(callingStuck, 224);
  calling = path.join(scratchDir(), 'calling.exe');
  writeFileSync(calling, callingStuck);
  server = await startServer(distDir, {
    '/fixtures/halting.exe': halting,
    '/fixtures/stuck.exe': stuck,
    '/fixtures/calling.exe': callingStuck,
    '/fixtures/stuck-beside.html': embedPage(
      '<div id="stuck" data-vgaintro-src="calling.exe" data-vgaintro-engine="x86" ' +
      'data-vgaintro-autoplay data-vgaintro-concurrent style="width:320px"></div>' +
      '<div id="other" data-vgaintro-src="demo" data-vgaintro-autoplay data-vgaintro-concurrent ' +
      'style="width:320px"></div>'),
    '/fixtures/x86.html': embedPage('<div data-vgaintro-src="halting.exe" data-vgaintro-engine="x86" ' +
      'data-vgaintro-autoplay style="width:320px"></div>'),
    '/fixtures/variant.exe': variant.bytes,
    '/fixtures/not-an-intro.exe': Buffer.from('MZ this is not an intro image at all'),
    '/fixtures/poster.gif': Buffer.from(
      'R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7', 'base64'),
    // The README's example of the API, with a poster the page names.
    '/fixtures/api.html': embedPage(`
<div id="intro" data-vgaintro-src="variant.exe" data-vgaintro-poster="poster.gif"
     style="width: 640px"></div>
<button id="pause">Pause</button>
<script type="module">
  const element = document.getElementById('intro');
  element.addEventListener('vgaintro-ready', () => {
    const player = element.vgaintroPlayer;
    document.getElementById('pause').onclick = () => player.pause();
  });
  element.addEventListener('ended', (e) => console.log('ended:', e.detail.src));
</script>`),
    '/fixtures/poster-webgl.html': embedPage('<div data-vgaintro-src="demo" ' +
      'data-vgaintro-renderer="webgl" style="width:50%"></div>'),
    '/fixtures/two.html': embedPage(
      '<div id="first" data-vgaintro-src="demo" style="width:480px"></div>' +
      '<div id="second" data-vgaintro-src="variant.exe" style="width:480px"></div>'),
    '/fixtures/loop.html': embedPage('<div data-vgaintro-src="demo variant.exe" ' +
      'data-vgaintro-autoplay data-vgaintro-controls="none" ' +
      'data-vgaintro-loop data-vgaintro-length="0.5" data-vgaintro-end-seconds="0.3" ' +
      'style="width:320px"></div>'),
  });
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  server?.close();
});

// The canvas's pixels as drawn (RGB), read back through the player's renderer.
async function canvasPixels(page, player = 'window.vgaintroPlayer') {
  return page.evaluate((expression) => {
    // eslint-disable-next-line no-eval
    const { width, height, rgba } = eval(expression).screenPixels();
    const rgb = new Uint8Array(width * height * 3);
    for (let i = 0, j = 0; i < rgba.length; i += 4, j += 3) {
      rgb[j] = rgba[i];
      rgb[j + 1] = rgba[i + 1];
      rgb[j + 2] = rgba[i + 2];
    }
    let binary = '';
    for (let i = 0; i < rgb.length; i += 0x8000) {
      binary += String.fromCharCode(...rgb.subarray(i, i + 0x8000));
    }
    return { width, height, rgb: btoa(binary) };
  }, player);
}

// The player lays its screen out when a resize is observed, and the canvas's backing store
// follows when a ResizeObserver reports the canvas's device pixels: both come frames after the
// page's own layout. Waits (bounded) until the canvas is the screen in device pixels and the
// screen has kept its size for a frame, so that what is measured next is the layout the
// player settled on; the checks after it still fail on a layout that never gets there.
const layoutSettled = (page, player = 'window.vgaintroPlayer') => page.waitForFunction((which) => {
  // eslint-disable-next-line no-eval
  const p = eval(which);
  const s = p.screen.getBoundingClientRect();
  const now = [s.width, s.height, p.canvas.width, p.canvas.height].join();
  const steady = window.lastLayout === now;
  window.lastLayout = now;
  return steady && Math.abs(p.canvas.width - s.width * devicePixelRatio) <= 1 &&
    Math.abs(p.canvas.height - s.height * devicePixelRatio) <= 1;
}, player, { timeout: 10000 }).catch(() => {});

// The pages that compare pixels ask for WebGL 2 even where the browser draws it in software
// (as headless Chromium here does, where the player would choose canvas 2D by itself).

// What the canvas shows equals the native screen.png scaled as the players scale (sharp
// bilinear to the canvas's device pixels); the GPU's arithmetic may round a blended colour
// one step apart.
// The canvas 2D fallback leaves the last step to the browser's own linear filter, whose
// weights are coarser: `blended` allows those edges to differ, in at most a share of the bytes
// and by at most `most`.
function assertSameScreen(shown, expected, what, { blended = 0, most = 255 } = {}) {
  const scaled = scaleSharpBilinear(expected, shown.width, shown.height);
  const rgb = Buffer.from(shown.rgb, 'base64');
  assert.equal(rgb.length, scaled.rgb.length, what);
  let differing = 0;
  let worst = 0;
  for (let i = 0; i < rgb.length; i += 1) {
    const d = Math.abs(rgb[i] - scaled.rgb[i]);
    if (d > 1) differing += 1;
    worst = Math.max(worst, d);
  }
  assert.ok(worst <= most, `${what}: a colour byte differs by ${worst} (at most ${most})`);
  assert.ok(differing <= blended * rgb.length, `${what}: ${differing} colour bytes of the ` +
    `${shown.width}x${shown.height} canvas differ from the scaled screen.png by more than 1 ` +
    `(worst ${worst})`);
}

// The closing screen's layer of text: shown, transparent, each character over its own cell of
// the screen, its text the native text.txt (blanks at the ends of lines trimmed) and what a
// selection of it copies; `end` is the native trace's last line.
async function assertTextLayer(page, closing, end, what) {
  const shown = await page.evaluate(() => {
    const pre = document.querySelector('.vgaintro-text');
    const p = window.vgaintroPlayer;
    const screen = p.screen.getBoundingClientRect();
    // Where characters lie, against their cells.
    const cellOf = (row, column) => {
      const range = document.createRange();
      const offset = row * 81 + column;
      range.setStart(pre.firstChild, offset);
      range.setEnd(pre.firstChild, offset + 1);
      const r = range.getBoundingClientRect();
      return [(r.left - screen.left) / (screen.width / 80), (r.top - screen.top) / (screen.height / 25),
        r.width / (screen.width / 80), r.height / (screen.height / 25)];
    };
    const style = getComputedStyle(pre);
    return { hidden: pre.hidden, text: pre.textContent, color: style.color,
      background: style.backgroundColor, cells: [cellOf(0, 0), cellOf(12, 40), cellOf(24, 79)],
      retraces: p.retraces, textCrc: p.core.textCrc() };
  });
  assert.equal(shown.hidden, false, what);
  assert.equal(shown.retraces, end.retraces, what);
  assert.equal(shown.textCrc, end.text_crc32, what);
  assert.equal(shown.color, 'rgba(0, 0, 0, 0)', `${what}: the text layer is transparent`);
  assert.equal(shown.background, 'rgba(0, 0, 0, 0)', what);
  const expectedCells = [[0, 0], [40, 12], [79, 24]];
  shown.cells.forEach(([x, y, w, h], i) => {
    const [column, row] = expectedCells[i];
    assert.ok(Math.abs(x - column) < 0.03 && Math.abs(y - row) < 0.03 && Math.abs(w - 1) < 0.03 &&
      Math.abs(h - 1) < 0.03, `${what}: character ${i} lies over its cell: ${[x, y, w, h]}`);
  });
  const lines = shown.text.split('\n');
  assert.equal(lines.length, 25, what);
  for (const line of lines) assert.equal([...line].length, 80, what);
  const trimmed = lines.map((line) => line.replace(/ +$/, '')).join('\n');
  assert.equal(`${trimmed}\n`, closing.text, what);
  // What a user copies is that text.
  const copied = await page.evaluate(() => {
    const range = document.createRange();
    range.selectNodeContents(document.querySelector('.vgaintro-text'));
    const selection = getSelection();
    selection.removeAllRanges();
    selection.addRange(range);
    return selection.toString();
  });
  assert.equal(copied, shown.text, `${what}: a selection copies the text`);
}

const step = (page, n) => page.evaluate((k) => window.vgaintroPlayer.step(k), n);
const retraces = (page) => page.evaluate(() => window.vgaintroPlayer.retraces);

test('the page plays the built-in demo; a graphics frame equals screen.png', async () => {
  const { page, errors } = await openPage(browser, `${server.url}/?manual&renderer=webgl`);
  assert.equal(await retraces(page), 1, 'retrace 0 on the screen');
  assert.equal(await step(page, 300), 300);
  assert.equal(await retraces(page), 301);
  assertSameScreen(await canvasPixels(page), nativeScreen('', '', 300), 'demo retrace 300');
  assert.deepEqual(errors, []);
  await page.close();
});

test('an image by ?src= plays: text-mode fade and split-screen frames equal screen.png',
  async () => {
    const { page, errors } = await openPage(browser,
      `${server.url}/?manual&renderer=webgl&src=fixtures/variant.exe`);
    await step(page, 20);
    assertSameScreen(await canvasPixels(page), nativeScreen(variant.file, '', 20),
      'text mode, retrace 20');
    await step(page, 180);
    const rise = await canvasPixels(page);
    assertSameScreen(rise, nativeScreen(variant.file, '', 200), 'rise, retrace 200');
    // Not the built-in demo's frame: the file given is what plays.
    const demo = scaleSharpBilinear(nativeScreen('', '', 200), rise.width, rise.height);
    assert.notDeepEqual(Buffer.from(rise.rgb, 'base64'), demo.rgb);
    assert.deepEqual(errors, []);
    await page.close();
  });

test('the x86 engine: ?engine=x86 and the box on the page run the image\'s own code, frame for ' +
  'frame as the native engine; the embed attribute too, and a fault shows its message',
async () => {
  const { page, errors } = await openPage(browser,
    `${server.url}/?manual&renderer=webgl&engine=x86`);
  assert.equal(await page.evaluate(() => window.vgaintroPlayer.engine), 'x86');
  assert.equal(await page.isChecked('#engine'), true);
  await step(page, 300);
  assertSameScreen(await canvasPixels(page), nativeScreen('', '', 300), 'x86 engine, retrace 300');
  // The box off: the native engine, from the start, and the address follows.
  await page.uncheck('#engine');
  await page.waitForFunction(() => window.vgaintroPlayer.engine === 'native' &&
    window.vgaintroPlayer.retraces === 1);
  assert.ok(!new URL(page.url()).searchParams.has('engine'));
  await page.check('#engine');
  await page.waitForFunction(() => window.vgaintroPlayer.engine === 'x86');
  assert.equal(new URL(page.url()).searchParams.get('engine'), 'x86');
  assert.deepEqual(errors, []);
  await page.close();

  const embed = await openEmbeds('/fixtures/x86.html');
  const message = embed.page.locator('.vgaintro-message');
  await message.waitFor({ state: 'visible' });
  const text = await message.textContent();
  assert.match(text, /^vgaintro: /);
  assert.match(text, /halts with interrupts disabled/);
  assert.match(text, /\(at 1000:0001\)/);
  assert.deepEqual(embed.errors, []);
  await embed.page.close();

  // Stuck after retraces at which the run was suspended and resumed: the budget still ends it.
  const late = await openPage(browser, `${server.url}/?manual&engine=x86&src=fixtures/stuck.exe`);
  await step(late.page, 5);
  const lateMessage = late.page.locator('.vgaintro-message');
  await lateMessage.waitFor({ state: 'visible' });
  assert.match(await lateMessage.textContent(), /without reading the retrace status.*\(at 1000:001[AB]\)/);
  assert.equal(await late.page.evaluate(() => window.vgaintroPlayer.state), 4);
  assert.deepEqual(late.errors, []);
  await late.page.close();
});

test('an intro whose code is stuck leaves the page responsive: frames go on, the embed beside ' +
  'it plays, a hidden page and its pause hold it, Play again drops it; it ends with the native ' +
  'player\'s message and notes', async () => {
  const { page, errors } = await openEmbeds('/fixtures/stuck-beside.html');
  await page.waitForFunction(() => ['stuck', 'other'].every((id) =>
    document.getElementById(id).vgaintroPlayer?.core));
  const seen = await page.evaluate(() => new Promise((resolve) => {
    const stuck = document.getElementById('stuck').vgaintroPlayer;
    const other = document.getElementById('other').vgaintroPlayer;
    // Frames while the stuck code's run goes on (or is held) in slices. The run uses up its
    // instruction budget only in the frames it is not held: a few dozen of them on a machine of
    // today, fewer on a faster one. So the phases start after the fewest such frames: hidden
    // from frame 2 to 12, paused from 14 to 34.
    const s = { frames: 0, otherFirst: null, otherLast: null, held: null, heldState: null,
      heldHidden: null, messageWhileHeld: false };
    let hidden = false;
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
    const hide = (value) => {
      hidden = value;
      document.dispatchEvent(new Event('visibilitychange'));
    };
    const frame = () => {
      if (!stuck.message.hidden) {
        resolve({ ...s, message: stuck.message.textContent, state: stuck.state });
        return;
      }
      if (stuck.core && stuck.slicing.has(stuck.core)) {
        s.frames += 1;
        s.otherFirst ??= other.retraces;
        s.otherLast = other.retraces;
        if (s.frames === 2) hide(true);
        if (s.frames === 12) {
          s.heldHidden = stuck.heldRuns.length;
          hide(false);
        }
        if (s.frames === 14) stuck.pause();
        if (s.frames === 34) {
          s.held = stuck.heldRuns.length;
          s.heldState = stuck.state;
          stuck.play();
        }
      }
      if (s.frames >= 2 && s.frames < 34 && !stuck.message.hidden) s.messageWhileHeld = true;
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  }));
  assert.ok(seen.frames > 34, JSON.stringify(seen));
  assert.ok(seen.otherLast > seen.otherFirst, JSON.stringify(seen));
  assert.equal(seen.heldHidden, 1, JSON.stringify(seen));
  assert.equal(seen.held, 1, JSON.stringify(seen));
  assert.equal(seen.heldState, 1);
  assert.equal(seen.messageWhileHeld, false);
  assert.equal(seen.state, 4);
  const native = nativeComplaints(calling, 'x86');
  assert.match(native.fault, /without reading the retrace status.*\(at 1000:001D\)/);
  assert.equal(native.notes.length, 1);
  const expected = [`vgaintro: the intro stopped: ${native.fault.slice('vgaintro: '.length)}`,
    ...native.notes].join('\n');
  assert.equal(seen.message, expected);
  // Play again while the code is stuck: the run dropped ends, the new one alone goes on to
  // the same end.
  const again = await page.evaluate(() => new Promise((resolve) => {
    const stuck = document.getElementById('stuck').vgaintroPlayer;
    let dropped = null;
    stuck.restart();
    const frame = () => {
      if (stuck.core && stuck.slicing.has(stuck.core)) {
        if (!dropped) {
          dropped = stuck.core;
          stuck.restart();
        } else if (stuck.core !== dropped) {
          resolve({ droppedGoesOn: stuck.slicing.has(dropped), slicing: stuck.slicing.size });
          return;
        }
      }
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  }));
  assert.deepEqual(again, { droppedGoesOn: false, slicing: 1 });
  const message = page.locator('#stuck .vgaintro-message');
  await message.waitFor({ state: 'visible' });
  assert.equal(await message.textContent(), expected);
  assert.deepEqual(errors, []);
  await page.close();
});

test('a key pressed in the browser reaches the keyboard filter and ends the intro; the ' +
  'exit transition and the closing screen match the native run', async () => {
  const { page, errors } = await openPage(browser,
    `${server.url}/?manual&renderer=webgl&src=fixtures/variant.exe`);
  await step(page, 500);
  // A letter is not one of the filter's keys: the intro goes on.
  await page.keyboard.press('KeyQ');
  await step(page, 10);
  assert.equal(await page.evaluate(() => window.vgaintroPlayer.state), 1);
  // Esc goes down and up while retrace 510 is on the screen: both bytes arrive during its wait.
  await page.keyboard.press('Escape');
  await step(page, 50);
  const keys = '0x10@500,0x90@500,0x01@510,0x81@510';
  assertSameScreen(await canvasPixels(page), nativeScreen(variant.file, keys, 560),
    'drop, retrace 560');
  await step(page, 2000);
  assert.equal(await page.evaluate(() => window.vgaintroPlayer.state), 2, 'ended');

  // The closing screen: the canvas shows the text screen in the VGA font as the native
  // screen.png does; over it lies a transparent layer whose text is the native text.txt, each
  // character over its own cell, and a selection copies that text.
  const native = nativeTrace(variant.file, keys, 5000).toString().trim().split('\n');
  const end = JSON.parse(native.at(-1));
  const closing = nativeEnd(variant.file, keys);
  assertSameScreen(await canvasPixels(page), closing.screen, 'closing screen');
  await assertTextLayer(page, closing, end, 'closing screen');
  assert.deepEqual(errors, []);
  await page.close();
});

test('a key held when the page loses the focus is released in the PC; Play again starts anew',
  async () => {
    const { page, errors } = await openPage(browser, `${server.url}/?manual`);
    await step(page, 100);
    // The bytes that go to the emulated keyboard controller.
    await page.evaluate(() => {
      const core = window.vgaintroPlayer.core;
      window.sentBytes = [];
      const key = core.key.bind(core);
      core.key = (b) => {
        window.sentBytes.push(b);
        key(b);
      };
    });
    await page.keyboard.down('ShiftLeft');
    await page.keyboard.down('ArrowUp');
    await page.evaluate(() => window.dispatchEvent(new Event('blur')));
    await page.keyboard.up('ArrowUp');
    await page.keyboard.up('ShiftLeft');
    assert.deepEqual(await page.evaluate(() => window.sentBytes),
      [0x2a, 0xe0, 0x48, 0xaa, 0xe0, 0xc8]);
    await page.getByRole('button', { name: 'Play again' }).click();
    await page.waitForFunction(() => window.vgaintroPlayer.retraces === 1);
    assert.deepEqual(errors, []);
    await page.close();
  });

test('full screen: the button and Alt+Enter toggle it, the picture stays 4:3, Enter stays out ' +
  'of the PC', async () => {
  const { page, errors } = await openPage(browser, `${server.url}/?manual`);
  await page.evaluate(() => {
    const core = window.vgaintroPlayer.core;
    window.sentBytes = [];
    const key = core.key.bind(core);
    core.key = (b) => {
      window.sentBytes.push(b);
      key(b);
    };
  });
  await page.getByRole('button', { name: 'Full screen' }).click();
  await page.waitForFunction(() => document.fullscreenElement?.classList.contains('vgaintro'));
  // The document enters full screen before its fullscreenchange event reaches the player, so
  // give the player's layout a moment to follow; the checks below then say what it did.
  await page.waitForFunction(() => {
    const rect = document.querySelector('.vgaintro-screen').getBoundingClientRect();
    return Math.abs(rect.width - Math.min(innerWidth, (innerHeight * 4) / 3)) <= 1;
  }, null, { timeout: 10000 }).catch(() => {});
  const box = await page.locator('.vgaintro-screen').boundingBox();
  assert.ok(Math.abs(box.width / box.height - 4 / 3) < 0.01, `4:3, got ${box.width}x${box.height}`);
  // As large as the screen allows, and all of it on the screen.
  const view = await page.evaluate(() => [innerWidth, innerHeight]);
  assert.ok(Math.abs(box.width - Math.min(view[0], (view[1] * 4) / 3)) <= 1 && box.x >= 0 &&
    box.y >= 0 && box.x + box.width <= view[0] && box.y + box.height <= view[1],
    `full screen: the picture ${JSON.stringify(box)} fills the screen ${view}`);
  await page.keyboard.press('Alt+Enter');
  await page.waitForFunction(() => document.fullscreenElement === null);
  assert.deepEqual(await page.evaluate(() => window.sentBytes), [0x38, 0xb8]);
  assert.deepEqual(errors, []);
  await page.close();
});

test('an image dropped on the page plays', async () => {
  const { page, errors } = await openPage(browser, `${server.url}/?manual&renderer=webgl`);
  await page.evaluate(() => { window.demoCore = window.vgaintroPlayer.core; });
  const transfer = await page.evaluateHandle((base64) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const data = new DataTransfer();
    data.items.add(new File([bytes], 'variant.exe'));
    return data;
  }, variant.bytes.toString('base64'));
  await page.dispatchEvent('body', 'drop', { dataTransfer: transfer });
  // The file is named at once, but its core is made on later tasks; until then step() would run
  // the demo's.
  await page.waitForFunction(() => window.vgaintroPlayer.source?.name === 'variant.exe' &&
    window.vgaintroPlayer.core !== window.demoCore && window.vgaintroPlayer.state === 1);
  await step(page, 200);
  assertSameScreen(await canvasPixels(page), nativeScreen(variant.file, '', 200),
    'dropped image, retrace 200');
  assert.deepEqual(errors, []);
  await page.close();
});

test('a bad file and a missing address show a message in the page, not a console error',
  async () => {
    const { page, errors } = await openPage(browser, `${server.url}/?manual`);
    await step(page, 50);
    await page.setInputFiles('#file', {
      name: 'not-an-intro.exe', mimeType: 'application/octet-stream',
      buffer: Buffer.from('MZ this is not an intro image at all'),
    });
    const message = page.locator('.vgaintro-message');
    await message.waitFor({ state: 'visible' });
    const text = await message.textContent();
    assert.match(text, /^vgaintro: /);
    assert.match(text, /not-an-intro\.exe/);
    // The demo that was playing goes on, and is what Play again starts anew.
    assert.equal(await page.evaluate(() => window.vgaintroPlayer.state), 1);
    await page.getByRole('button', { name: 'Play again' }).click();
    await page.waitForFunction(() => window.vgaintroPlayer.retraces === 1);
    assert.deepEqual(await page.evaluate(() => ({ source: window.vgaintroPlayer.source,
      message: window.vgaintroPlayer.message.hidden })), { source: null, message: true });
    assert.deepEqual(errors, []);
    await page.close();

    // A file far larger than any intro image is refused before it is read.
    const big = await openPage(browser, `${server.url}/?manual`);
    await big.page.setInputFiles('#file', {
      name: 'huge.bin', mimeType: 'application/octet-stream', buffer: Buffer.alloc(2 << 20),
    });
    const bigMessage = big.page.locator('.vgaintro-message');
    await bigMessage.waitFor({ state: 'visible' });
    assert.match(await bigMessage.textContent(), /^vgaintro: 'huge\.bin' is larger than 1 MiB/);
    assert.deepEqual(big.errors, []);
    await big.page.close();

    const missing = await openMissing(`${server.url}/?manual&src=fixtures/nowhere.exe`);
    assert.match(missing.text, /^vgaintro: 'fixtures\/nowhere\.exe' cannot be loaded: HTTP 404/);
    assert.deepEqual(missing.errors.filter((e) => !e.includes('404')), []);
    const unreachable = await openMissing(`${server.url}/?manual&src=http://127.0.0.1:1/x.exe`);
    assert.match(unreachable.text, /^vgaintro: 'http:\/\/127\.0\.0\.1:1\/x\.exe' cannot be loaded/);
    assert.deepEqual(unreachable.errors, []);
  });

async function openMissing(url) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(url);
  const message = page.locator('.vgaintro-message');
  await message.waitFor({ state: 'visible' });
  const text = await message.textContent();
  await page.close();
  return { text, errors };
}

// Records the bytes a player's core hands the emulated keyboard controller in window.sentBytes.
const recordKeys = (page, player) => page.evaluate((expression) => {
  // eslint-disable-next-line no-eval
  const core = eval(expression).core;
  window.sentBytes = [];
  const key = core.key.bind(core);
  core.key = (b) => {
    window.sentBytes.push(b);
    key(b);
  };
}, player);

async function openEmbeds(path) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => {
    if (m.type() === 'error') errors.push(m.text());
  });
  await page.goto(`${server.url}${path}`);
  return { page, errors };
}

const embedState = (page) => page.evaluate(() =>
  [...document.querySelectorAll('[data-vgaintro-src]')].map((e) => {
    const p = e.vgaintroPlayer;
    return { retraces: p?.retraces ?? 0, playing: p?.isPlaying ?? false,
      button: p ? !p.playButton.hidden : false };
  }));

test('the embed: a poster and a play button, then a click plays; keys reach it only while it ' +
  'has the focus', async () => {
  const { page, errors } = await openEmbeds('/embed-example.html');
  const element = page.locator('[data-vgaintro-src]');
  await element.locator('.vgaintro-play').waitFor();
  // The poster is the intro's frame after its entry transition: a picture, not a black screen.
  await page.waitForFunction(() => document.querySelector('[data-vgaintro-src]').vgaintroPlayer
    .screenPixels().rgba.some((v, i) => i % 4 !== 3 && v > 40));
  assert.deepEqual(await embedState(page), [{ retraces: 0, playing: false, button: true }]);
  const box = await element.locator('.vgaintro-screen').boundingBox();
  assert.ok(Math.abs(box.width / box.height - 4 / 3) < 0.01, `4:3, got ${box.width}x${box.height}`);
  await element.locator('.vgaintro-play').click();
  await page.waitForFunction(() => document.querySelector('[data-vgaintro-src]').vgaintroPlayer
    .retraces > 0, null, { timeout: 20000 });
  const player = 'document.querySelector("[data-vgaintro-src]").vgaintroPlayer';
  await recordKeys(page, player);
  await page.keyboard.press('KeyA');
  await page.locator('body').click({ position: { x: 2, y: 2 } });
  await page.keyboard.press('KeyB');
  assert.deepEqual(await page.evaluate(() => window.sentBytes), [0x1e, 0x9e]);
  assert.deepEqual(errors, []);
  await page.close();
});

test('a poster found by the player is drawn again, sharp, at the new size when the page is ' +
  'resized', async () => {
  const { page, errors } = await openEmbeds('/fixtures/poster-webgl.html');
  const player = 'document.querySelector("[data-vgaintro-src]").vgaintroPlayer';
  await page.locator('.vgaintro-play').waitFor();
  await page.waitForFunction(() => document.querySelector('[data-vgaintro-src]').vgaintroPlayer
    ?.still);
  const still = await page.evaluate(() => {
    const { width, height, rgba } = document.querySelector('[data-vgaintro-src]').vgaintroPlayer
      .still;
    const rgb = new Uint8Array(width * height * 3);
    for (let i = 0, j = 0; i < rgba.length; i += 4, j += 3) rgb.set(rgba.subarray(i, i + 3), j);
    return { width, height, rgb: Array.from(rgb) };
  });
  const poster = { ...still, rgb: Buffer.from(still.rgb) };
  assert.ok(poster.rgb.some((v) => v > 40), 'the poster is a picture, not a black screen');
  for (const viewport of [{ width: 1000, height: 900 }, { width: 700, height: 600 }]) {
    await page.setViewportSize(viewport);
    await layoutSettled(page, player);
    const sizes = await page.evaluate((expression) => {
      // eslint-disable-next-line no-eval
      const p = eval(expression);
      const s = p.screen.getBoundingClientRect();
      return { screen: [s.width, s.height], canvas: [p.canvas.width, p.canvas.height],
        kind: p.renderer.kind };
    }, player);
    assert.equal(sizes.kind, 'webgl');
    assert.ok(Math.abs(sizes.canvas[0] - sizes.screen[0]) <= 1 &&
      Math.abs(sizes.canvas[1] - sizes.screen[1]) <= 1,
      `at ${viewport.width}: canvas ${sizes.canvas} is the screen ${sizes.screen}`);
    assertSameScreen(await canvasPixels(page, player), poster, `poster at ${viewport.width}`);
  }
  assert.deepEqual(errors, []);
  await page.close();
});

test('an embed with a poster the page names, driven by the README\'s example of the API',
  async () => {
    const { page, errors } = await openEmbeds('/fixtures/api.html');
    const intro = page.locator('#intro');
    await intro.locator('.vgaintro-play').waitFor();
    const poster = await page.evaluate(() => {
      const p = document.getElementById('intro').vgaintroPlayer;
      return { shown: !p.posterImage.hidden, src: p.posterImage.src, still: p.still,
        drawn: p.renderer.framesDrawn };
    });
    assert.ok(poster.shown && poster.src.endsWith('/fixtures/poster.gif'), JSON.stringify(poster));
    assert.equal(poster.still, null, 'the intro is not run for a poster the page gives');
    assert.equal(poster.drawn, 0, 'the canvas under the page\'s poster is not drawn');
    await intro.locator('.vgaintro-play').click();
    await page.waitForFunction(() => document.getElementById('intro').vgaintroPlayer.retraces > 5);
    assert.equal(await page.evaluate(() =>
      document.getElementById('intro').vgaintroPlayer.posterImage.hidden), true);
    await page.locator('#pause').click();
    assert.equal(await page.evaluate(() =>
      document.getElementById('intro').vgaintroPlayer.isPlaying), false, 'paused by the button');
    // Played on, and ended by Esc while the player has the focus: the page hears `ended`.
    const ended = page.waitForEvent('console', (m) => m.text().startsWith('ended:'));
    await page.evaluate(() => document.getElementById('intro').vgaintroPlayer.play());
    await page.keyboard.press('Escape');
    assert.equal((await ended).text(), 'ended: variant.exe');
    assert.deepEqual(errors, []);
    await page.close();
  });

test('two embeds on a page: only the clicked one plays, and a click on the other pauses it; ' +
  'the API plays, pauses and restarts', async () => {
  const { page, errors } = await openEmbeds('/fixtures/two.html');
  await page.locator('#first .vgaintro-play').waitFor();
  await page.locator('#second .vgaintro-play').waitFor();
  await page.locator('#first .vgaintro-play').click();
  await page.waitForFunction(() => document.getElementById('first').vgaintroPlayer.retraces > 10);
  let [first, second] = await embedState(page);
  assert.ok(first.playing && !second.playing && second.retraces === 0 && second.button,
    JSON.stringify([first, second]));
  await page.locator('#second .vgaintro-play').click();
  await page.waitForFunction(() => document.getElementById('second').vgaintroPlayer.retraces > 10);
  [first, second] = await embedState(page);
  assert.ok(!first.playing && second.playing, JSON.stringify([first, second]));
  // The first stays where it was paused.
  const pausedAt = first.retraces;
  await page.waitForTimeout(200);
  assert.equal((await embedState(page))[0].retraces, pausedAt);
  // The API: pause, play on, restart from the beginning; events on the element.
  const events = await page.evaluate(async () => {
    const element = document.getElementById('second');
    const seen = [];
    for (const name of ['play', 'pause']) element.addEventListener(name, () => seen.push(name));
    const player = element.vgaintroPlayer;
    player.pause();
    const paused = player.retraces;
    await new Promise((r) => setTimeout(r, 150));
    const still = player.retraces === paused;
    await player.play();
    await player.restart();
    return { seen, still, restarted: player.retraces };
  });
  assert.deepEqual(events.seen, ['pause', 'play', 'play']);
  assert.ok(events.still);
  assert.ok(events.restarted <= 2, `restart begins anew: ${events.restarted}`);
  assert.deepEqual(errors, []);
  await page.close();
});

test('a party screen: a list of intros played in turn and round again, each ended after its ' +
  'length, `ended` firing for each', async () => {
  const { page, errors } = await openEmbeds('/fixtures/loop.html');
  const result = await page.evaluate(() => new Promise((resolve) => {
    const element = document.querySelector('[data-vgaintro-src]');
    const seen = [];
    element.addEventListener('ended', (e) => seen.push(['ended', e.detail.src,
      element.vgaintroPlayer.state]));
    element.addEventListener('play', (e) => {
      seen.push(['play', e.detail.src, element.vgaintroPlayer.retraces]);
      if (seen.filter((s) => s[0] === 'play').length >= 3) resolve(seen);
    });
    setTimeout(() => resolve(seen), 60000); // a bound for a broken loop, not a time it takes
  }));
  // The first play may come before the script listens.
  const from = result[0][0] === 'play' ? 1 : 0;
  const events = result.slice(from);
  assert.deepEqual(events.map((e) => `${e[0]} ${e[1]}`).slice(0, 4),
    ['ended demo', 'play variant.exe', 'ended variant.exe', 'play demo'], JSON.stringify(result));
  for (const [kind, , value] of events.slice(0, 4)) {
    if (kind === 'ended') assert.equal(value, 2, `ended: ${JSON.stringify(result)}`);
    else assert.ok(value <= 2, `started from the beginning: ${JSON.stringify(result)}`);
  }
  // No button bar on a kiosk's screen.
  assert.equal(await page.locator('.vgaintro-bar').count(), 0);
  assert.deepEqual(errors, []);
  await page.close();
});

// A pattern drawn through a player's renderer: scan line (or column) i of the frame in the
// primary colour i % 3. A device row takes its colours from at most two neighbouring lines,
// of different colours, so the channel of each line tells how much of it the row shows.
// Returns, per axis, the worst distance of a line's coverage from its share of the pixels.
async function lineCoverage(page) {
  return page.evaluate(() => {
    const player = window.vgaintroPlayer;
    const { width, height } = player.canvas;
    const measure = (alongRows) => {
      const frame = { width: 320, height: 400, rgba: new Uint8ClampedArray(320 * 400 * 4) };
      for (let y = 0; y < 400; y += 1) {
        for (let x = 0; x < 320; x += 1) {
          const at = (y * 320 + x) * 4;
          frame.rgba[at + ((alongRows ? y : x) % 3)] = 255;
          frame.rgba[at + 3] = 255;
        }
      }
      player.renderer.draw(frame);
      const pixels = player.renderer.pixels();
      const lines = alongRows ? 400 : 320;
      const size = alongRows ? height : width;
      const share = size / lines;
      let worst = 0;
      let thinnest = Infinity;
      for (let i = 0; i < lines; i += 1) {
        let covered = 0;
        let pure = 0;
        const from = Math.max(0, Math.floor((i - 1) * share));
        const to = Math.min(size, Math.ceil((i + 2) * share));
        for (let p = from; p < to; p += 1) {
          const at = (alongRows ? p * width + (width >> 1) : (height >> 1) * width + p) * 4;
          const v = pixels[at + (i % 3)] / 255;
          covered += v;
          if (v > 0.98) pure += 1;
        }
        worst = Math.max(worst, Math.abs(covered - share));
        thinnest = Math.min(thinnest, pure);
      }
      return { share, worst, thinnest };
    };
    const result = { rows: measure(true), columns: measure(false) };
    player.redraw();
    return result;
  });
}

// Runs `body` on a new page of a browser context with these options, closing it however
// `body` ends.
async function withPage(options, url, body) {
  const context = await browser.newContext(options);
  try {
    const page = await context.newPage();
    await page.goto(`${server.url}${url}`);
    await page.waitForFunction(() => window.vgaintroPlayer?.state >= 1);
    return await body(page);
  } finally {
    await context.close();
  }
}

const viewports = [
  { name: '1280x720', width: 1280, height: 720 },
  { name: '1920x1080', width: 1920, height: 1080 },
  { name: 'phone 390x844', width: 390, height: 844 },
];

test('at every viewport and pixel ratio the whole player is visible, every scan line and ' +
  'column covers its share of device pixels within one, and the closing screen equals ' +
  'screen.png scaled alike under a layer of text.txt', async () => {
  // Esc goes down and up while retrace 500 is on the screen.
  const keys = '0x01@500,0x81@500';
  const closing = nativeEnd(variant.file, keys);
  const trace = nativeTrace(variant.file, keys, 5000).toString().trim().split('\n');
  const end = JSON.parse(trace.at(-1));
  // The canvas 2D fallback's last step is the browser's linear filter, whose coarser weights put
  // blended edges up to about an eighth of a step apart; a picture misplaced by a pixel or drawn
  // in other colours differs by far more.
  const renderers = [['webgl', {}], ['2d', { blended: 0.2, most: 48 }]];
  for (const [renderer, tolerance] of renderers) for (const viewport of viewports) {
    for (const ratio of [1, 1.5, 2]) {
      const what = `${renderer}, ${viewport.name} at ${ratio}`;
      await withPage({ viewport: { width: viewport.width, height: viewport.height },
        deviceScaleFactor: ratio }, `/?manual&renderer=${renderer}&src=fixtures/variant.exe`,
      async (page) => {
        assert.equal(await page.evaluate(() => window.vgaintroPlayer.renderer.kind), renderer);
        await layoutSettled(page);
        const sizes = await page.evaluate(() => {
          const p = window.vgaintroPlayer;
          const r = p.root.getBoundingClientRect();
          const s = p.screen.getBoundingClientRect();
          return { root: [r.left, r.top, r.right, r.bottom], screen: [s.width, s.height],
            canvas: [p.canvas.width, p.canvas.height], view: [innerWidth, innerHeight] };
        });
        const [left, top, right, bottom] = sizes.root;
        assert.ok(left >= 0 && top >= 0 && right <= sizes.view[0] && bottom <= sizes.view[1],
          `${what}: the player ${sizes.root} lies within the window ${sizes.view}`);
        assert.ok(Math.abs(sizes.canvas[0] - sizes.screen[0] * ratio) <= 1 &&
          Math.abs(sizes.canvas[1] - sizes.screen[1] * ratio) <= 1,
          `${what}: canvas ${sizes.canvas} is the screen ${sizes.screen} in device pixels`);
        assert.ok(sizes.screen[0] >= Math.min(sizes.view[0], 1.3 * sizes.view[1]) * 0.7,
          `${what}: the screen ${sizes.screen} is as large as fits`);
        const coverage = await lineCoverage(page);
        for (const axis of ['rows', 'columns']) {
          const { share, worst, thinnest } = coverage[axis];
          assert.ok(worst <= 1, `${what}, ${axis}: a line covers ${worst} off its share ${share}`);
          if (share >= 1) {
            assert.ok(thinnest >= Math.floor(share) - 1,
              `${what}, ${axis}: a line of share ${share} has only ${thinnest} pure pixels`);
          }
        }
        await step(page, 500);
        await page.keyboard.press('Escape');
        await step(page, 3000);
        assert.equal(await page.evaluate(() => window.vgaintroPlayer.state), 2, `${what}: ended`);
        assertSameScreen(await canvasPixels(page), closing.screen, `${what}: closing screen`,
          tolerance);
        await assertTextLayer(page, closing, end, `${what}: closing screen`);
      });
    }
  }
});

test('the canvas 2D fallback and the scanline look scale as WebGL does', async () => {
  await withPage({ viewport: { width: 1280, height: 720 }, deviceScaleFactor: 1.5 },
    '/?manual&renderer=2d', async (page) => {
    assert.equal(await page.evaluate(() => window.vgaintroPlayer.renderer.kind), '2d');
    await step(page, 300);
    const coverage = await lineCoverage(page);
    for (const axis of ['rows', 'columns']) assert.ok(coverage[axis].worst <= 1, axis);
    assertSameScreen(await canvasPixels(page), nativeScreen('', '', 300), '2d, retrace 300',
      { blended: 0.1, most: 48 });
  });

  // Scanlines: dark gaps where a scan line gets two rows or more, none below.
  for (const [height, gaps] of [[1080, true], [720, false]]) {
    const dark = await withPage({ viewport: { width: 1920, height } }, '/?manual&renderer=webgl&look=scanlines',
      (p) => p.evaluate(() => {
      const player = window.vgaintroPlayer;
      const frame = { width: 320, height: 400, rgba: new Uint8ClampedArray(320 * 400 * 4).fill(255) };
      player.renderer.draw(frame, player.rowGains(player.core));
      const pixels = player.renderer.pixels();
      const { width, height: rows } = player.canvas;
      let darkness = 0;
      for (let y = 0; y < rows; y += 1) darkness += 255 - pixels[(y * width + (width >> 1)) * 4];
      return { darkness, rows };
    }));
    // A third of each scan line's rows at the gap's brightness (96 of 255), in all.
    const expected = gaps ? (dark.rows / 3) * (255 - 96) : 0;
    assert.ok(Math.abs(dark.darkness - expected) <= 0.02 * dark.rows * 255, JSON.stringify(dark));
  }
});

// The player itself under a faked clock and frame callback: the real core, real retraces.
for (const rate of [60, 144]) {
  test(`the page runs 70.086 retraces per emulated second at ${rate} Hz, and a hidden tab ` +
    'returns without a burst', async () => {
    const { page, errors } = await openPage(browser, `${server.url}/?manual`);
    const result = await page.evaluate(async (hz) => {
      const Player = window.VgaintroPlayer;
      let now = 0;
      let callbacks = [];
      let hidden = false;
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
      const scheduler = { now: () => now, requestFrame: (cb) => callbacks.push(cb) };
      // Small, so that the hundreds of frames drawn at once here leave the GPU no backlog
      // for the tests after this one.
      const element = document.createElement('div');
      element.style.width = '320px';
      document.body.append(element);
      const player = await Player.create(element, { scheduler, controls: false });
      await player.playDemo();
      const frame = () => {
        now += 1000 / hz;
        const due = callbacks;
        callbacks = [];
        const before = player.retraces;
        for (const cb of due) cb();
        return player.retraces - before;
      };
      const run = (seconds) => {
        let most = 0;
        let total = 0;
        for (let i = 0; i < Math.round(seconds * hz); i += 1) {
          const n = frame();
          most = Math.max(most, n);
          total += n;
        }
        return { most, total };
      };
      const visible = run(10);
      hidden = true;
      document.dispatchEvent(new Event('visibilitychange'));
      const whileHidden = run(1).total; // a hidden tab may still get the odd callback
      now += 20000;
      hidden = false;
      document.dispatchEvent(new Event('visibilitychange'));
      const firstBack = frame();
      const back = run(10);
      return { visible, whileHidden, firstBack, back, state: player.state };
    }, rate);
    const perSecond = 70.086;
    assert.ok(Math.abs(result.visible.total - 10 * perSecond) < 1.5, JSON.stringify(result));
    assert.ok(result.visible.most <= Math.ceil(perSecond / rate), JSON.stringify(result));
    assert.equal(result.whileHidden, 0);
    assert.ok(result.firstBack <= Math.ceil(perSecond / rate), JSON.stringify(result));
    assert.ok(Math.abs(result.back.total + result.firstBack - 10 * perSecond) < 1.5,
      JSON.stringify(result));
    assert.equal(result.state, 1);
    assert.deepEqual(errors, []);
    await page.close();
  });
}
