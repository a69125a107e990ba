// The web player in headless Chromium: what the page shows equals what the native headless
// player shows at the same retrace; keys, files, addresses and bad files behave.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  webDir, startServer, launchBrowser, openPage, nativeScreen, nativeTrace, nativeEnd,
  variantImage,
} from './support.mjs';

let browser;
let server;
let variant;

before(async () => {
  variant = variantImage([2, 4, 4]); // text-mode fade, rise, drop
  server = await startServer(webDir, {
    '/fixtures/variant.exe': variant.bytes,
    '/fixtures/not-an-intro.exe': Buffer.from('MZ this is not an intro image at all'),
  });
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  server?.close();
});

// The canvas read back through getImageData, reduced to the frame's own pixels: each frame
// pixel must fill its whole block of the integer-scaled backing store.
async function canvasFrame(page) {
  return page.evaluate(() => {
    const player = window.vgaintroPlayer;
    const canvas = player.canvas;
    const width = player.frameCanvas.width;
    const height = player.frameCanvas.height;
    const sx = canvas.width / width;
    const sy = canvas.height / height;
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const rgb = new Uint8Array(width * height * 3);
    let uneven = 0;
    for (let y = 0; y < height; y += 1) {
      for (let x = 0; x < width; x += 1) {
        const at = (y * sy * canvas.width + x * sx) * 4;
        for (let dy = 0; dy < sy; dy += 1) {
          for (let dx = 0; dx < sx; dx += 1) {
            const b = ((y * sy + dy) * canvas.width + x * sx + dx) * 4;
            if (data[b] !== data[at] || data[b + 1] !== data[at + 1] ||
                data[b + 2] !== data[at + 2]) uneven += 1;
          }
        }
        rgb.set([data[at], data[at + 1], data[at + 2]], (y * width + x) * 3);
      }
    }
    let binary = '';
    for (let i = 0; i < rgb.length; i += 0x8000) {
      binary += String.fromCharCode(...rgb.subarray(i, i + 0x8000));
    }
    return { width, height, sx, sy, uneven, rgb: btoa(binary) };
  });
}

function assertSameScreen(shown, expected, what) {
  assert.equal(shown.uneven, 0, `${what}: blocks of the backing store are not uniform`);
  assert.ok(Number.isInteger(shown.sx) && Number.isInteger(shown.sy), `${what}: scale`);
  assert.deepEqual([shown.width, shown.height], [expected.width, expected.height], what);
  const rgb = Buffer.from(shown.rgb, 'base64');
  let differing = 0;
  for (let i = 0; i < rgb.length; i += 1) if (rgb[i] !== expected.rgb[i]) differing += 1;
  assert.equal(differing, 0, `${what}: ${differing} colour bytes differ from screen.png`);
}

const step = (page, n) => page.evaluate((k) => window.vgaintroPlayer.step(k), n);
const retraces = (page) => page.evaluate(() => window.vgaintroPlayer.retraces);

test('the page plays the built-in demo; a graphics frame equals screen.png', async () => {
  const { page, errors } = await openPage(browser, `${server.url}/?manual`);
  assert.equal(await retraces(page), 1, 'retrace 0 on the screen');
  assert.equal(await step(page, 300), 300);
  assert.equal(await retraces(page), 301);
  assertSameScreen(await canvasFrame(page), nativeScreen('', '', 300), 'demo retrace 300');
  assert.deepEqual(errors, []);
  await page.close();
});

test('an image by ?src= plays: text-mode fade and split-screen frames equal screen.png',
  async () => {
    const { page, errors } = await openPage(browser,
      `${server.url}/?manual&src=fixtures/variant.exe`);
    await step(page, 20);
    assertSameScreen(await canvasFrame(page), nativeScreen(variant.file, '', 20),
      'text mode, retrace 20');
    await step(page, 180);
    const rise = await canvasFrame(page);
    assertSameScreen(rise, nativeScreen(variant.file, '', 200), 'rise, retrace 200');
    // Not the built-in demo's frame: the file given is what plays.
    const demo = nativeScreen('', '', 200);
    assert.notDeepEqual(Buffer.from(rise.rgb, 'base64'), demo.rgb);
    assert.deepEqual(errors, []);
    await page.close();
  });

test('a key pressed in the browser reaches the keyboard filter and ends the intro; the ' +
  'exit transition and the closing screen match the native run', async () => {
  const { page, errors } = await openPage(browser,
    `${server.url}/?manual&src=fixtures/variant.exe`);
  await step(page, 500);
  // A letter is not one of the filter's keys: the intro goes on.
  await page.keyboard.press('KeyQ');
  await step(page, 10);
  assert.equal(await page.evaluate(() => window.vgaintroPlayer.state), 1);
  // Esc goes down and up while retrace 510 is on the screen: both bytes arrive during its wait.
  await page.keyboard.press('Escape');
  await step(page, 50);
  const keys = '0x10@500,0x90@500,0x01@510,0x81@510';
  assertSameScreen(await canvasFrame(page), nativeScreen(variant.file, keys, 560),
    'drop, retrace 560');
  await step(page, 2000);
  assert.equal(await page.evaluate(() => window.vgaintroPlayer.state), 2, 'ended');

  // The closing screen is text over the canvas. The canvas beneath shows the text screen as the
  // native screen.png does; the text is the native text.txt; each run of cells has the colours
  // the core gives those cells, whose bytes have the CRC of the native trace.
  const native = nativeTrace(variant.file, keys, 5000).toString().trim().split('\n');
  const end = JSON.parse(native.at(-1));
  const closing = nativeEnd(variant.file, keys);
  assertSameScreen(await canvasFrame(page), closing.screen, 'closing screen');
  const shown = await page.evaluate(() => {
    const pre = document.querySelector('.vgaintro-text');
    const spans = [...pre.querySelectorAll('span')].map((s) => ({
      text: s.textContent, color: getComputedStyle(s).color,
      background: getComputedStyle(s).backgroundColor,
    }));
    const p = window.vgaintroPlayer;
    return { hidden: pre.hidden, text: pre.textContent, spans, cells: p.core.textCells(),
      retraces: p.retraces, textCrc: p.core.textCrc() };
  });
  assert.equal(shown.hidden, false);
  assert.equal(shown.retraces, end.retraces);
  assert.equal(shown.textCrc, end.text_crc32);
  const lines = shown.text.split('\n');
  assert.equal(lines.length, 25);
  for (const line of lines) assert.equal([...line].length, 80);
  assert.equal(shown.text, lines.join('\n'));
  const expectedText = [];
  for (let row = 0; row < 25; row += 1) {
    expectedText.push(shown.cells.slice(row * 80, row * 80 + 80).map((c) => c.ch).join(''));
  }
  assert.equal(shown.text, expectedText.join('\n'));
  const trimmed = lines.map((line) => line.replace(/ +$/, '')).join('\n');
  assert.equal(`${trimmed}\n`, closing.text);
  // What a user copies is that text.
  const copied = await page.evaluate(() => {
    const range = document.createRange();
    range.selectNodeContents(document.querySelector('.vgaintro-text'));
    const selection = getSelection();
    selection.removeAllRanges();
    selection.addRange(range);
    return selection.toString();
  });
  assert.equal(copied, shown.text);
  const rgb = (v) => `rgb(${v >> 16}, ${(v >> 8) & 255}, ${v & 255})`;
  let at = 0;
  for (const span of shown.spans) {
    const cell = shown.cells[at];
    assert.equal(span.color, rgb(cell.fg));
    assert.equal(span.background, rgb(cell.bg));
    at += [...span.text].length;
  }
  assert.equal(at, 2000);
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
  await page.waitForFunction(() => document.fullscreenElement?.className === 'vgaintro');
  const box = await page.locator('.vgaintro-screen').boundingBox();
  assert.ok(Math.abs(box.width / box.height - 4 / 3) < 0.01, `4:3, got ${box.width}x${box.height}`);
  await page.keyboard.press('Alt+Enter');
  await page.waitForFunction(() => document.fullscreenElement === null);
  assert.deepEqual(await page.evaluate(() => window.sentBytes), [0x38, 0xb8]);
  assert.deepEqual(errors, []);
  await page.close();
});

test('an image dropped on the page plays', async () => {
  const { page, errors } = await openPage(browser, `${server.url}/?manual`);
  const transfer = await page.evaluateHandle((base64) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const data = new DataTransfer();
    data.items.add(new File([bytes], 'variant.exe'));
    return data;
  }, variant.bytes.toString('base64'));
  await page.dispatchEvent('body', 'drop', { dataTransfer: transfer });
  await page.waitForFunction(() => window.vgaintroPlayer.source?.name === 'variant.exe');
  await step(page, 200);
  assertSameScreen(await canvasFrame(page), nativeScreen(variant.file, '', 200),
    'dropped image, retrace 200');
  assert.deepEqual(errors, []);
  await page.close();
});

test('a bad file and a missing address show a message in the page, not a console error',
  async () => {
    const { page, errors } = await openPage(browser, `${server.url}/?manual`);
    await page.setInputFiles('#file', {
      name: 'not-an-intro.exe', mimeType: 'application/octet-stream',
      buffer: Buffer.from('MZ this is not an intro image at all'),
    });
    const message = page.locator('.vgaintro-message');
    await message.waitFor({ state: 'visible' });
    const text = await message.textContent();
    assert.match(text, /^vgaintro: /);
    assert.match(text, /not-an-intro\.exe/);
    // The demo that was playing goes on.
    assert.equal(await page.evaluate(() => window.vgaintroPlayer.state), 1);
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

test('the embed: one script and one element play an intro', async () => {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(`${server.url}/embed-example.html`);
  await page.locator('[data-vgaintro-src] canvas').waitFor();
  await page.waitForFunction(() => {
    const c = document.querySelector('[data-vgaintro-src] canvas');
    return c && c.width >= 320;
  });
  const box = await page.locator('[data-vgaintro-src] .vgaintro-screen').boundingBox();
  assert.ok(Math.abs(box.width / box.height - 4 / 3) < 0.01, `4:3, got ${box.width}x${box.height}`);
  // Keys reach the embedded intro only while its player has the focus.
  await page.waitForFunction(() => document.querySelector('[data-vgaintro-src]').vgaintroPlayer?.core);
  await page.evaluate(() => {
    const core = document.querySelector('[data-vgaintro-src]').vgaintroPlayer.core;
    window.sentBytes = [];
    const key = core.key.bind(core);
    core.key = (b) => {
      window.sentBytes.push(b);
      key(b);
    };
  });
  await page.keyboard.press('KeyA');
  assert.deepEqual(await page.evaluate(() => window.sentBytes), []);
  await page.locator('[data-vgaintro-src] canvas').click();
  await page.keyboard.press('KeyA');
  assert.deepEqual(await page.evaluate(() => window.sentBytes), [0x1e, 0x9e]);
  assert.deepEqual(errors, []);
  await page.close();
});

// The player itself under a faked clock and frame callback: the real core, real retraces.
for (const rate of [60, 144]) {
  test(`the page runs 70.086 retraces per emulated second at ${rate} Hz, and a hidden tab ` +
    'returns without a burst', async () => {
    const { page, errors } = await openPage(browser, `${server.url}/?manual`);
    const result = await page.evaluate(async (hz) => {
      const { Player } = await import('./player.js');
      let now = 0;
      let callbacks = [];
      let hidden = false;
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
      const scheduler = { now: () => now, requestFrame: (cb) => callbacks.push(cb) };
      const element = document.createElement('div');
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
