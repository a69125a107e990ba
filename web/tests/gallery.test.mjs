// The gallery site (vgaintro gallery) in headless Chromium: the index loads with a card per
// intro, its search and filters work on the page, previews come on focus and nothing moves
// while images load; an intro page plays on a click and its closing screen is text to select;
// from file:// the index works and the pages say how to play.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync, mkdirSync } from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { webDir, nativeBinary, scratchDir, startServer, launchBrowser } from './support.mjs';

// Three projects made with `vgaintro new`, told apart by their id text and message.
const intros = [
  { file: 'COMET.EXE', id: 'Comet party intro', message: 'Greetings from the comet! Ça va?' },
  { file: 'DESERT.EXE', id: 'Desert release', message: 'Sand and more sand.' },
  { file: 'FROST.EXE', id: 'Frost invitation', message: 'Come to the frost party.' },
];

let browser;
let server;
let site;

before(async () => {
  const dir = scratchDir();
  const folder = path.join(dir, 'intros');
  mkdirSync(folder);
  for (const intro of intros) {
    const project = path.join(dir, intro.file.toLowerCase());
    execFileSync(nativeBinary, ['new', project], { stdio: 'ignore' });
    const toml = path.join(project, 'intro.toml');
    writeFileSync(toml, readFileSync(toml, 'utf8').replace(/^id_text = .*$/m,
      `id_text = "${intro.id}"`));
    writeFileSync(path.join(project, 'message.txt'), `${intro.message}\n`);
    execFileSync(nativeBinary, ['build', project, '-o', path.join(folder, intro.file)],
      { stdio: 'ignore' });
  }
  writeFileSync(path.join(folder, 'notes.txt'), 'not an intro\n');
  site = path.join(dir, 'site');
  execFileSync(nativeBinary, ['gallery', '-r', folder, '-o', site, '--web', webDir, '--no-video',
    '--jobs', '2'], { stdio: ['ignore', 'ignore', 'pipe'] });
  server = await startServer(site, {});
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  server?.close();
});

// A page that records console errors and the sum of its layout shifts (not those right after
// an input, which the user caused).
async function open(url) {
  const page = await browser.newPage({ viewport: { width: 1200, height: 900 } });
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => {
    if (m.type() === 'error') errors.push(m.text());
  });
  await page.addInitScript(() => {
    window.shifted = 0;
    window.addShifts = (entries) => {
      for (const entry of entries) {
        if (!entry.hadRecentInput) window.shifted += entry.value;
      }
    };
    window.shifts = new PerformanceObserver((list) => window.addShifts(list.getEntries()));
    window.shifts.observe({ type: 'layout-shift', buffered: true });
  });
  await page.goto(url);
  return { page, errors };
}

// The sum of the page's layout shifts so far. A shift is found as a frame is rendered and handed
// to the observer on a later task, so two more frames are rendered first and the entries not yet
// handed over are taken as well.
const layoutShifts = (page) => page.evaluate(() => new Promise((resolve) => {
  requestAnimationFrame(() => requestAnimationFrame(() => {
    window.addShifts(window.shifts.takeRecords());
    resolve(window.shifted);
  }));
}));

const allImagesLoaded = (page) => page.waitForFunction(() =>
  [...document.images].every((image) => image.complete && image.naturalWidth > 0));

const visibleCards = (page) => page.evaluate(() =>
  [...document.querySelectorAll('.card')].filter((c) => !c.hidden)
    .map((c) => c.querySelector('.id').textContent));

test('the index: a card per intro with alt texts, no layout shift, search and filters on the ' +
  'page, a preview on focus, and the keyboard reaches a page', async () => {
  const { page, errors } = await open(`${server.url}/index.html`);
  await allImagesLoaded(page);
  assert.deepEqual(await visibleCards(page), intros.map((i) => i.id));
  const images = await page.evaluate(() => [...document.querySelectorAll('.card img')]
    .map((i) => ({ alt: i.alt, width: i.getAttribute('width'), height: i.getAttribute('height') })));
  for (const [n, image] of images.entries()) {
    assert.equal(image.alt, `Poster of ${intros[n].id}`);
    assert.deepEqual([image.width, image.height], ['640', '480'], 'the space is known at once');
  }
  assert.equal(await layoutShifts(page), 0, 'nothing moved while loading');

  await page.fill('#search', 'comet');
  assert.deepEqual(await visibleCards(page), ['Comet party intro']);
  assert.equal(await page.textContent('#shown'), '1 of 3 intros shown');
  await page.fill('#search', 'ÇA');  // a word of a message, in another case
  assert.deepEqual(await visibleCards(page), ['Comet party intro']);
  await page.fill('#search', 'sand');  // a word of a message
  assert.deepEqual(await visibleCards(page), ['Desert release']);
  await page.fill('#search', 'nothing like this');
  assert.deepEqual(await visibleCards(page), []);
  await page.fill('#search', '');
  assert.equal((await visibleCards(page)).length, 3);
  await page.check('#only-limits');  // every one keeps the limits
  assert.deepEqual(await visibleCards(page), []);
  await page.uncheck('#only-limits');
  await page.check('#only-presentation');
  assert.equal((await visibleCards(page)).length, 3);

  // Tab from the search through the two filters to the first card: its preview plays.
  await page.focus('#search');
  for (let i = 0; i < 3; i += 1) await page.keyboard.press('Tab');
  const focused = await page.evaluate(() => ({
    link: document.activeElement.closest('.card')?.querySelector('.id').textContent,
    image: document.activeElement.querySelector('img')?.getAttribute('src'),
  }));
  assert.equal(focused.link, intros[0].id);
  assert.match(focused.image, /\/preview\.gif$/);
  await Promise.all([page.waitForURL(/\/i\/[0-9a-f]{64}\/index\.html$/),
    page.keyboard.press('Enter')]);
  assert.equal(await page.textContent('h1'), intros[0].id);
  assert.deepEqual(errors, []);
  await page.close();
});

test('an intro page: the poster holds the player\'s place, a click plays, Esc ends it and the ' +
  'closing screen is text to select; the message is Unicode text and the downloads are there',
async () => {
  const index = readFileSync(path.join(site, 'index.html'), 'utf8');
  const first = index.match(/href="(i\/[0-9a-f]{64}\/index\.html)"/)[1];
  const { page, errors } = await open(`${server.url}/${first}`);
  await page.locator('.embed .vgaintro-play').waitFor();
  await allImagesLoaded(page);
  assert.equal(await page.locator('#still').count(), 0, 'the player took the poster\'s place');
  assert.equal(await layoutShifts(page), 0, 'nothing moved as the player came');
  const embed = page.locator('.embed');
  await embed.locator('.vgaintro-play').click();
  await page.waitForFunction(() => document.querySelector('.embed').vgaintroPlayer.retraces > 0);
  assert.equal(await page.evaluate(() => document.querySelector('.embed').vgaintroPlayer
    .isPlaying), true);
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => document.querySelector('.embed').vgaintroPlayer.state === 2,
    null, { timeout: 20000 });

  // The page's closing screen and the player's text layer: both select as their text.
  const selected = await page.evaluate(() => ['#closing', '.embed .vgaintro-text'].map((at) => {
    const element = document.querySelector(at);
    const range = document.createRange();
    range.selectNodeContents(element);
    const selection = window.getSelection();
    selection.removeAllRanges();
    selection.addRange(range);
    return { text: element.textContent, selected: selection.toString(),
      userSelect: getComputedStyle(element).userSelect };
  }));
  // (A selection may end in one more line break than the text.)
  for (const s of selected) {
    assert.ok(s.text.trim().length > 0, 'the closing screen has text');
    assert.equal(s.selected.trimEnd(), s.text.trimEnd());
    assert.notEqual(s.userSelect, 'none');
  }
  const lines = (text) => text.split('\n').map((line) => line.trimEnd()).join('\n').trimEnd();
  assert.equal(lines(selected[0].text), lines(selected[1].text), 'the page shows what played');
  assert.equal(await page.textContent('.message'), intros[0].message);
  const downloads = await page.evaluate(() => [...document.querySelectorAll('.downloads a')]
    .map((a) => a.getAttribute('href')));
  assert.deepEqual(downloads, ['intro.exe', 'inspect.json'], 'no video with --no-video');
  const report = await page.evaluate(async () => (await fetch('inspect.json')).json());
  assert.equal(report.image, 'intro.exe');
  const id = Buffer.from(report.fields.id_text, 'hex').toString('latin1').replace(/\0+$/, '');
  assert.equal(id, intros[0].id);
  assert.deepEqual(errors, []);
  await page.close();
});

test('from file://: the index and its search work, and an intro page shows its poster and says ' +
  'how to play', async () => {
  const { page } = await open(pathToFileURL(path.join(site, 'index.html')).href);
  await allImagesLoaded(page);
  assert.equal((await visibleCards(page)).length, 3);
  await page.fill('#search', 'frost');
  assert.deepEqual(await visibleCards(page), ['Frost invitation']);
  await page.click('.card:not([hidden]) a');
  await page.locator('#still img').waitFor();
  assert.match(await page.textContent('#player-note'), /web server/);
  await page.close();
});
