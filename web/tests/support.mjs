// Shared pieces of the web player's tests: where the builds are, a static server over the
// built player, the headless Chromium, a PNG reader for the native player's screen.png and the
// native player itself.
import { createServer } from 'node:http';
import { readFileSync, existsSync, mkdtempSync, writeFileSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { inflateSync } from 'node:zlib';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const webDir = path.resolve(process.env.VGAINTRO_WEB_DIR ?? path.join(repo, 'build-web'));
// The folder `make web` writes to deploy: what the browser tests serve.
export const distDir = path.join(webDir, 'dist');
export const nativeBinary = path.resolve(
  process.env.VGAINTRO_BINARY ?? path.join(repo, 'build/vgaintro'));
export const chromiumPath = process.env.CHROMIUM ?? '/usr/bin/chromium';

export function scratchDir() {
  return mkdtempSync(path.join(tmpdir(), 'vgaintro-web-'));
}

const types = {
  '.png': 'image/png', '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.psf': 'application/octet-stream', '.exe': 'application/octet-stream',
  '.css': 'text/css', '.gif': 'image/gif', '.json': 'application/json',
};

// Serves `root`, and `extra` (url path -> bytes) for fixtures.
export async function startServer(root, extra = {}) {
  const server = createServer((request, response) => {
    const url = new URL(request.url, 'http://localhost');
    let name = decodeURIComponent(url.pathname);
    if (name === '/') name = '/index.html';
    let body = extra[name];
    if (body === undefined) {
      const file = path.join(root, path.normalize(name));
      if (file.startsWith(root) && existsSync(file)) body = readFileSync(file);
    }
    if (body === undefined) {
      response.writeHead(404).end('not found');
      return;
    }
    response.writeHead(200, {
      'content-type': types[path.extname(name)] ?? 'application/octet-stream',
      'cache-control': 'no-store',
    });
    response.end(body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${server.address().port}`, close: () => server.close() };
}

// VGAINTRO_CPU_THROTTLE=N runs every page N times slower (Chromium's own emulation of a slow
// CPU), to bring out tests that read what the page does later without waiting for it.
const cpuThrottle = Number(process.env.VGAINTRO_CPU_THROTTLE ?? 1);

export async function launchBrowser() {
  const { chromium } = await import('playwright-core');
  const browser = await chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    args: ['--no-sandbox', ...(process.env.CHROMIUM_ARGS ?? '--disable-gpu').split(' ').filter(Boolean)],
  });
  if (cpuThrottle > 1) {
    // browser.newPage() makes its page through newContext() too.
    const newContext = browser.newContext.bind(browser);
    browser.newContext = async (options) => {
      const context = await newContext(options);
      const newPage = context.newPage.bind(context);
      context.newPage = async () => {
        const page = await newPage();
        const cdp = await context.newCDPSession(page);
        await cdp.send('Emulation.setCPUThrottlingRate', { rate: cpuThrottle });
        return page;
      };
      return context;
    };
  }
  return browser;
}

// A page that records every console error and uncaught exception.
export async function openPage(browser, url) {
  const page = await browser.newPage({ viewport: { width: 1000, height: 900 } });
  const errors = [];
  page.on('console', (m) => {
    if (m.type() === 'error') errors.push(m.text());
  });
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(url);
  await page.waitForFunction(() => window.vgaintroPlayer?.state >= 1);
  return { page, errors };
}

// RGB pixels of an 8-bit RGB PNG (what the headless player writes): { width, height, rgb }.
export function decodePng(bytes) {
  const width = bytes.readUInt32BE(16);
  const height = bytes.readUInt32BE(20);
  if (bytes[24] !== 8 || bytes[25] !== 2 || bytes[28] !== 0) throw new Error('not 8-bit RGB');
  const chunks = [];
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    if (type === 'IDAT') chunks.push(bytes.subarray(at + 8, at + 8 + length));
    at += 12 + length;
  }
  const data = inflateSync(Buffer.concat(chunks));
  const stride = width * 3;
  const rgb = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y += 1) {
    const filter = data[y * (stride + 1)];
    const line = data.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x += 1) {
      const a = x >= 3 ? rgb[y * stride + x - 3] : 0;
      const b = y > 0 ? rgb[(y - 1) * stride + x] : 0;
      const c = x >= 3 && y > 0 ? rgb[(y - 1) * stride + x - 3] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a);
        const pb = Math.abs(p - b);
        const pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      rgb[y * stride + x] = v & 0xff;
    }
  }
  return { width, height, rgb };
}

// The native headless player's screen at retrace `n` of `image` ('' for the built-in demo).
export function nativeScreen(image, keys, n) {
  const dir = scratchDir();
  const args = ['play'];
  if (image) args.push(image);
  args.push('--headless', '--max-retraces', String(n + 1), '--snapshot-at', String(n),
    '--snapshot-dir', dir);
  if (keys) args.push('--keys', keys);
  try {
    execFileSync(nativeBinary, args, { stdio: ['ignore', 'ignore', 'pipe'] });
  } catch (e) {
    if (e.status !== 3) throw e; // 3: stopped by --max-retraces, as asked
  }
  return decodePng(readFileSync(path.join(dir, 'screen.png')));
}

// The native headless player's closing screen: screen.png (720 x 400 through the console font),
// text.txt (the cells as UTF-8, blanks at the ends of lines trimmed) and text.bin.
export function nativeEnd(image, keys) {
  const dir = scratchDir();
  const args = ['play', image, '--headless', '--max-retraces', '5000', '--snapshot-at', 'end',
    '--snapshot-dir', dir];
  if (keys) args.push('--keys', keys);
  execFileSync(nativeBinary, args, { stdio: ['ignore', 'ignore', 'pipe'] });
  return {
    screen: decodePng(readFileSync(path.join(dir, 'screen.png'))),
    text: readFileSync(path.join(dir, 'text.txt'), 'utf8'),
    cells: readFileSync(path.join(dir, 'text.bin')),
  };
}

// What the native headless player says on standard error about a run of `file` on `engine`:
// { notes, fault } (the lines told once, and the one of the fault, '' for none).
export function nativeComplaints(file, engine) {
  let err = '';
  try {
    execFileSync(nativeBinary, ['play', file, '--headless', '--engine', engine],
      { stdio: ['ignore', 'ignore', 'pipe'] });
  } catch (e) {
    if (e.status !== 1) throw e; // 1: the image's code faulted
    err = e.stderr.toString();
  }
  const lines = err.split('\n').filter(Boolean);
  return { notes: lines.filter((l) => l.endsWith('(reported once)')),
    fault: lines.find((l) => !l.endsWith('(reported once)')) ?? '' };
}

// The native player's trace of a whole run.
export function nativeTrace(image, keys, maxRetraces) {
  const dir = scratchDir();
  const trace = path.join(dir, 'trace.jsonl');
  const args = ['play'];
  if (image) args.push(image);
  args.push('--headless', '--trace', trace, '--max-retraces', String(maxRetraces));
  if (keys) args.push('--keys', keys);
  try {
    execFileSync(nativeBinary, args, { stdio: ['ignore', 'ignore', 'pipe'] });
  } catch (e) {
    if (e.status !== 3) throw e;
  }
  return readFileSync(trace);
}

// The built-in demo in the executable form, with other start, intro and exit effects: an image
// that is not the page's default, with a text-mode fade and tile transitions.
export function variantImage(effects = [2, 3, 3]) {
  const dir = scratchDir();
  const file = path.join(dir, 'variant.exe');
  execFileSync(nativeBinary, ['demo', '-o', file]);
  const bytes = readFileSync(file);
  const effectsAt = 224 + 0x10170 + 0x891d; // startup, intro, exit effect settings
  effects.forEach((v, i) => { bytes[effectsAt + i] = v; });
  writeFileSync(file, bytes);
  return { file, bytes };
}

// One axis of sharp bilinear scaling, as the players scale: the source enlarged by the largest
// whole factor that fits, then sampled linearly at each target position's centre; smaller
// than the source, each target position averages what it covers. [{ first, weights }] per
// target position.
function axisTaps(source, target) {
  const taps = [];
  for (let p = 0; p < target; p += 1) {
    if (target >= source) {
      const k = Math.floor(target / source);
      const prescaled = source * k;
      const u = Math.min(Math.max(((p + 0.5) * prescaled) / target - 0.5, 0), prescaled - 1);
      const t = Math.floor(u);
      const a = Math.floor(t / k);
      const b = Math.floor(Math.min(t + 1, prescaled - 1) / k);
      taps.push(a === b ? { first: a, weights: [1] } : { first: a, weights: [1 - (u - t), u - t] });
    } else {
      const begin = (p * source) / target;
      const end = ((p + 1) * source) / target;
      const first = Math.floor(begin);
      const weights = [];
      for (let i = first; i < end; i += 1) {
        weights.push((Math.min(end, i + 1) - Math.max(begin, i)) / (end - begin));
      }
      taps.push({ first, weights });
    }
  }
  return taps;
}

// An RGB picture ({ width, height, rgb }) scaled to width x height as the players scale it.
export function scaleSharpBilinear(picture, width, height) {
  const across = axisTaps(picture.width, width);
  const down = axisTaps(picture.height, height);
  const rows = new Float32Array(picture.height * width * 3);
  for (let y = 0; y < picture.height; y += 1) {
    for (let x = 0; x < width; x += 1) {
      const { first, weights } = across[x];
      for (let c = 0; c < 3; c += 1) {
        let sum = 0;
        weights.forEach((w, i) => {
          sum += w * picture.rgb[(y * picture.width + Math.min(first + i, picture.width - 1)) * 3 + c];
        });
        rows[(y * width + x) * 3 + c] = sum;
      }
    }
  }
  const rgb = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; y += 1) {
    const { first, weights } = down[y];
    for (let x = 0; x < width; x += 1) {
      for (let c = 0; c < 3; c += 1) {
        let sum = 0;
        weights.forEach((w, i) => {
          sum += w * rows[(Math.min(first + i, picture.height - 1) * width + x) * 3 + c];
        });
        rgb[(y * width + x) * 3 + c] = Math.round(sum);
      }
    }
  }
  return { width, height, rgb };
}
