// Figures of the web player: the wasm core's speed against the native player on the built-in
// demo (both in this one run), the page's CPU use while it plays (Chromium's own task time), the
// download size of the core and module (gzip), and the time to the first frame.
// Usage (after make web and npm ci in web/): node web/bench/figures.mjs; ENGINE=x86 measures the
// x86 engine (the demo's own code) in all of them, KEYS and RUNS change the headless runs.
import { readFileSync, readdirSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { gzipSync } from 'node:zlib';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { webDir, nativeBinary, startServer, launchBrowser } from '../tests/support.mjs';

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

// --- download size ---
const files = ['vgaintro-core.wasm', 'vgaintro-core.js', 'core.js', 'player.js', 'clock.js',
  'scancodes.js', 'closing_screen.js'];
const gz = files.reduce((sum, f) => sum + gzipSync(readFileSync(path.join(webDir, f)),
  { level: 9 }).length, 0);
console.log(`core and module, gzip: ${(gz / 1024).toFixed(1)} KB (${files.join(', ')})`);

// --- the page in headless Chromium ---
const server = await startServer(webDir);
const browser = await launchBrowser();
const firstFrames = [];
for (let i = 0; i < 5; i += 1) {
  const page = await browser.newPage();
  await page.goto(`${server.url}/?engine=${engine}`);
  await page.waitForFunction(() => window.vgaintroPlayer?.firstFrameAt != null);
  firstFrames.push(await page.evaluate(() => window.vgaintroPlayer.firstFrameAt));
  await page.close();
}
console.log(`first frame after the start of the page load: median ${median(firstFrames).toFixed(0)}` +
  ` ms (${firstFrames.map((t) => t.toFixed(0)).join(', ')})`);

const page = await browser.newPage({ viewport: { width: 1000, height: 800 } });
await page.goto(`${server.url}/?engine=${engine}`);
await page.waitForFunction(() => window.vgaintroPlayer?.retraces > 70);
const cdp = await page.context().newCDPSession(page);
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
const cpu = (100 * (b.task - a.task)) / (b.time - a.time);
console.log(`playing: ${cpu.toFixed(1)}% of one core (renderer main thread task time over ` +
  `${(b.time - a.time).toFixed(1)} s), ${((b.retraces - a.retraces) / (b.time - a.time)).toFixed(2)}` +
  ' retraces per second');
console.log(`playing: ${((100 * (cpuAfter - cpuBefore)) / (b.time - a.time)).toFixed(1)}% of one ` +
  'core for all of the browser\'s processes (renderer, GPU, browser; from /proc)');
await browser.close();
server.close();
