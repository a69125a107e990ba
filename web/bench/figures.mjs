// Figures of the web player: the wasm core's speed against the native player on the built-in
// demo (both in this one run), the download size of the deployable folder (gzip, with and
// without the built-in demo's image), the time from a click on an embed's play button to its
// first frame, and the page's CPU use while it plays (Chromium's own task time of the renderer's
// main thread, and all of the browser's processes).
// Usage (after make web and npm ci in web/): node web/bench/figures.mjs; ENGINE=x86 measures the
// x86 engine (the demo's own code) in all of them, KEYS and RUNS change the headless runs.
import { readFileSync, readdirSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { gzipSync } from 'node:zlib';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import {
  webDir, distDir, nativeBinary, startServer, launchBrowser, scratchDir,
} from '../tests/support.mjs';

// CPU seconds (user + system) of every process below this one: the whole browser.
function descendantsCpuSeconds() {
  const stats = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const text = readFileSync(`/proc/${entry}/stat`, 'latin1');
      const fields = text.slice(text.lastIndexOf(')') + 2).split(' ');
      stats.push({ pid: Number(entry), ppid: Number(fields[1]),
        ticks: Number(fields[11]) + Number(fields[12]) });
    } catch {
      // the process ended meanwhile
    }
  }
  const mine = new Set([process.pid]);
  let grew = true;
  while (grew) {
    grew = false;
    for (const s of stats) {
      if (!mine.has(s.pid) && mine.has(s.ppid)) {
        mine.add(s.pid);
        grew = true;
      }
    }
  }
  return stats.filter((s) => s.pid !== process.pid && mine.has(s.pid))
    .reduce((sum, s) => sum + s.ticks, 0) / 100;
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const engine = process.env.ENGINE === 'x86' ? 'x86' : 'native';
// 200,000 retraces: 48 minutes of intro; the x86 engine's whole demo on its own
const keys = process.env.KEYS ?? (engine === 'x86' ? 'esc@4000' : 'esc@200000');
const runs = Number(process.env.RUNS ?? 7);

// --- core speed: the same headless run of the demo, native and wasm, as whole processes in
// turn (so that a drift of the machine's speed hits both), and the wasm run alone in-process ---
const player = fileURLToPath(new URL('play_headless.mjs', import.meta.url));
const ratios = [];
const nativeTimes = [];
const wasmProcessTimes = [];
const timed = (command, args) => {
  const t = performance.now();
  execFileSync(command, args, { stdio: 'ignore' });
  return performance.now() - t;
};
for (let i = 0; i < runs; i += 1) {
  const w = timed(process.execPath, [player, webDir, keys, engine]);
  const n = timed(nativeBinary, ['play', '--headless', '--keys', keys, '--engine', engine]);
  wasmProcessTimes.push(w);
  nativeTimes.push(n);
  ratios.push(n / w);
}
const { Core } = await import(pathToFileURL(path.join(webDir, 'core.js')));
const wasm = await WebAssembly.compile(readFileSync(path.join(webDir, 'vgaintro-core.wasm')));
const wasmTimes = [];
for (let i = 0; i < runs; i += 1) {
  const core = await Core.create(wasm);
  core.setEngine(engine);
  core.loadDemo();
  core.setKeys(keys);
  const t = performance.now();
  core.runToEnd();
  wasmTimes.push(performance.now() - t);
}
console.log(`demo headless, ${engine} engine, keys ${keys}, whole processes: native ${median(nativeTimes).toFixed(0)} ms,` +
  ` wasm under Node ${median(wasmProcessTimes).toFixed(0)} ms: wasm at ` +
  `${(100 * median(ratios)).toFixed(0)}% of native speed (median of ${runs} pairs); the wasm run ` +
  `alone, in-process: ${median(wasmTimes).toFixed(0)} ms`);

// --- download size: every file of the deployable folder, each gzip-compressed as a server
// compressing its answers sends it. The built-in demo's image lies inside the core (as data
// segments, which the linker splits at runs of zeros, so it cannot be cut out exactly): its
// own gzip size is given beside, and the folder without it is at most the whole. ---
const distFiles = readdirSync(distDir).sort();
const gzipped = (file) => gzipSync(readFileSync(file), { level: 9 }).length;
const sizes = distFiles.map((f) => ({ f, raw: readFileSync(path.join(distDir, f)).length,
  gz: gzipped(path.join(distDir, f)) }));
const totalGz = sizes.reduce((sum, s) => sum + s.gz, 0);
const totalRaw = sizes.reduce((sum, s) => sum + s.raw, 0);
const demoFile = path.join(scratchDir(), 'demo.exe');
execFileSync(nativeBinary, ['demo', '-o', demoFile], { stdio: 'ignore' });
const demoGz = gzipped(demoFile);
const kb = (n) => `${(n / 1024).toFixed(1)} KB`;
console.log(`dist/: ${distFiles.length} files, ${kb(totalRaw)}, gzip ${kb(totalGz)} ` +
  `(${sizes.map((s) => `${s.f} ${kb(s.gz)}`).join(', ')}); the demo's image alone gzip ` +
  `${kb(demoGz)}, so dist/ without it is under ${kb(totalGz)} (about ${kb(totalGz - demoGz)})`);

// --- the page in headless Chromium ---
// The embed example's page, with the engine measured.
const server = await startServer(distDir, {
  '/bench/embed.html': Buffer.from('<!doctype html><meta charset="utf-8"><link rel="icon" ' +
    'href="data:,"><script type="module" src="../embed.js"></script><div data-vgaintro-src=' +
    `"demo" data-vgaintro-engine="${engine}" style="width:640px"></div>`),
});
const browser = await launchBrowser();
// From the click on an embed's play button (the event's own time stamp) to the first frame
// drawn, and to the browser's next frame after it (when it is on the screen). The core is
// compiled and the poster drawn before the click, as on a page a viewer has been looking at.
const drawn = [];
const shown = [];
for (let i = 0; i < 9; i += 1) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 720 } });
  await page.goto(`${server.url}/bench/embed.html`);
  const button = page.locator('.vgaintro-play');
  await button.waitFor();
  await page.waitForFunction(() => document.querySelector('[data-vgaintro-src]').vgaintroPlayer
    ?.still != null);
  await page.evaluate(() => {
    window.clickedAt = null;
    document.addEventListener('click', (e) => { window.clickedAt ??= e.timeStamp; }, true);
  });
  await button.click();
  const t = await page.evaluate(() => new Promise((resolve) => {
    const player = document.querySelector('[data-vgaintro-src]').vgaintroPlayer;
    const wait = () => {
      if (player.firstFrameAt == null) {
        requestAnimationFrame(wait);
        return;
      }
      requestAnimationFrame((frameTime) => resolve({ drawn: player.firstFrameAt - window.clickedAt,
        shown: Math.max(frameTime, player.firstFrameAt) - window.clickedAt }));
    };
    wait();
  }));
  drawn.push(t.drawn);
  shown.push(t.shown);
  await page.close();
}
console.log(`first frame after a click on an embed's play button: drawn after median ` +
  `${median(drawn).toFixed(1)} ms (${drawn.map((t) => t.toFixed(1)).join(', ')}), on the ` +
  `screen with the next browser frame after median ${median(shown).toFixed(1)} ms (worst ` +
  `${Math.max(...shown).toFixed(1)} ms)`);

// The page playing the demo for 10 s at each size: the same page size as the figures before
// (1000 x 800), and a full-HD window at two pixel ratios (the largest canvases).
for (const [width, height, ratio] of [[1000, 800, 1], [1920, 1080, 1], [1920, 1080, 2]]) {
  const context = await browser.newContext({ viewport: { width, height },
    deviceScaleFactor: ratio });
  const page = await context.newPage();
  await page.goto(`${server.url}/?engine=${engine}`);
  await page.waitForFunction(() => window.vgaintroPlayer?.retraces > 70);
  const canvas = await page.evaluate(() => {
    const c = window.vgaintroPlayer.canvas;
    return `${c.width}x${c.height}`;
  });
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  const metric = async () => {
    const { metrics } = await cdp.send('Performance.getMetrics');
    const get = (name) => metrics.find((m) => m.name === name).value;
    return { task: get('TaskDuration'), time: get('Timestamp'),
      retraces: await page.evaluate(() => window.vgaintroPlayer.retraces) };
  };
  const a = await metric();
  const cpuBefore = descendantsCpuSeconds();
  await page.waitForTimeout(10000);
  const cpuAfter = descendantsCpuSeconds();
  const b = await metric();
  const seconds = b.time - a.time;
  console.log(`playing at ${width}x${height}, pixel ratio ${ratio} (canvas ${canvas}): ` +
    `${((100 * (b.task - a.task)) / seconds).toFixed(1)}% of one core (renderer main thread ` +
    `task time over ${seconds.toFixed(1)} s), ${((b.retraces - a.retraces) / seconds).toFixed(2)}` +
    ` retraces per second; ${((100 * (cpuAfter - cpuBefore)) / seconds).toFixed(1)}% of one ` +
    'core for all of the browser\'s processes (renderer, GPU, browser; from /proc)');
  await context.close();
}
await browser.close();
server.close();
