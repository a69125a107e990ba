// How the page fares while an intro's own code is stuck in a loop that never reads the retrace
// status: the longest task of the renderer's main thread (long-task entries), the longest gap
// between two animation frames, and the time until the fault's message shows, for a stuck guest
// from the start of its code, for one stuck after two retraces, for one storing without end,
// and for an embed of the first whose poster is found and then played by a click.
// Usage (after make web and npm ci in web/): node web/bench/stuck_guest.mjs
import { distDir, startServer, launchBrowser, variantImage } from '../tests/support.mjs';

const demo = variantImage([2, 4, 4]).bytes;
const withCode = (hex) => {
  const bytes = Buffer.from(demo);
  Buffer.from(hex, 'hex').copy(bytes, 224);
  return bytes;
};
const guests = {
  // inc ax; jmp back: no memory access at all
  'stuck at once': withCode('40ebfd'),
  // two retrace waits, then the same loop
  'stuck after two retraces': withCode('bada03eca80875fbeca80874fbbada03eca80875fbeca80874fb40ebfd'),
  // rep stosw over one segment again and again: memory accesses only
  'storing at once': withCode('b800a08ec0b9ffff31fff3abebf7'),
};
const fixtures = {};
for (const [name, bytes] of Object.entries(guests)) {
  fixtures[`/bench/${name.replaceAll(' ', '-')}.exe`] = bytes;
}
fixtures['/bench/poster.html'] = Buffer.from('<!doctype html><meta charset="utf-8"><link rel="icon" ' +
  'href="data:,"><script type="module" src="../embed.js"></script><div data-vgaintro-src=' +
  '"stuck-at-once.exe" data-vgaintro-engine="x86" style="width:640px"></div>');
const server = await startServer(distDir, fixtures);
const browser = await launchBrowser();
for (const name of [...Object.keys(guests), 'an embed stuck at once, its poster then a click']) {
  const embed = !(name in guests);
  const page = await browser.newPage({ viewport: { width: 1000, height: 800 } });
  await page.addInitScript(() => {
    window.probe = { longest: 0, gap: 0, last: null, began: performance.now(), wait: 0 };
    // A task that queues itself again at once: the longest time between two of its runs is
    // about the longest task that ran in between (the long-task entries start at 50 ms).
    const channel = new MessageChannel();
    let posted = performance.now();
    channel.port1.onmessage = () => {
      const now = performance.now();
      window.probe.wait = Math.max(window.probe.wait, now - posted);
      posted = now;
      channel.port2.postMessage(null);
    };
    channel.port2.postMessage(null);
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) window.probe.longest = Math.max(window.probe.longest, e.duration);
    }).observe({ type: 'longtask', buffered: true });
    const tick = (t) => {
      if (window.probe.last !== null) window.probe.gap = Math.max(window.probe.gap, t - window.probe.last);
      window.probe.last = t;
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
  if (embed) {
    await page.goto(`${server.url}/bench/poster.html`);
    await page.locator('.vgaintro-play').click();
  } else {
    await page.goto(`${server.url}/?engine=x86&src=bench/${name.replaceAll(' ', '-')}.exe`);
  }
  await page.locator('.vgaintro-message').waitFor({ state: 'visible', timeout: 60000 });
  await page.waitForTimeout(300);
  const p = await page.evaluate(() => ({ ...window.probe, now: performance.now() }));
  const message = await page.locator('.vgaintro-message').textContent();
  const longest = p.longest > 0 ? `${p.longest.toFixed(0)} ms` : 'none over 50 ms';
  console.log(`${name}: longest main-thread task ${longest} (a task queued behind it waited at ` +
    `most ${p.wait.toFixed(0)} ms), longest gap between ` +
    `animation frames ${p.gap.toFixed(0)} ms; message after about ${(p.now - p.began - 300).toFixed(0)} ms ` +
    `from the page's start: ${message.split('\n')[0].slice(0, 110)}...`);
  await page.close();
}
await browser.close();
server.close();
