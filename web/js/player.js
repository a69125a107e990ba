// The web player: one intro in one element. A canvas at 4:3 shows the frames with sharp pixels,
// emulated retraces follow elapsed time at 70.086 Hz, real keys reach the emulated keyboard
// controller as set-1 bytes (the intro's own keyboard filter decides what they do), and the
// closing screen appears as text that can be selected and copied.
import { Core, RunState } from './core.js';
import { RetraceClock } from './clock.js';
import { set1Bytes } from './scancodes.js';
import { renderClosingScreen, fitClosingScreen } from './closing_screen.js';

const here = import.meta.url;
let compiledCore = null;
let fontBytes = null;

// The wasm core compiles once per page and the console font loads once; both start at once.
function loadAssets() {
  if (!compiledCore) {
    const wasm = fetch(new URL('vgaintro-core.wasm', here)).then((r) => {
      if (!r.ok) throw new Error(`the player's core cannot be loaded (HTTP ${r.status})`);
      // Streaming compilation needs the application/wasm type, which not every server sends.
      const fallback = r.clone();
      return WebAssembly.compileStreaming(r).catch(() =>
        fallback.arrayBuffer().then((b) => WebAssembly.compile(b)));
    });
    // Without the font, text mode shows its colours and cursor but blank glyphs.
    const font = fetch(new URL('default8x16.psf', here))
      .then((r) => (r.ok ? r.arrayBuffer() : null))
      .then((b) => (b ? new Uint8Array(b) : null))
      .catch(() => null);
    compiledCore = Promise.all([wasm, font]).then(([w, f]) => {
      fontBytes = f;
      return w;
    });
  }
  return compiledCore;
}

const STYLE = `
.vgaintro { position: relative; max-width: 100%; outline: none; color: #ccc;
  font: 14px system-ui, sans-serif; }
.vgaintro-screen { position: relative; width: 100%; aspect-ratio: 4 / 3; background: #000;
  overflow: hidden; cursor: default; }
.vgaintro-screen canvas { display: block; width: 100%; height: 100%;
  image-rendering: pixelated; image-rendering: crisp-edges; }
.vgaintro-text { position: absolute; left: 0; top: 0; height: 100%; margin: 0; white-space: pre;
  overflow: hidden; background: #000; user-select: text; cursor: text; transform-origin: 0 0;
  font-family: "DejaVu Sans Mono", "Liberation Mono", Menlo, Consolas, monospace; }
.vgaintro-text[hidden], .vgaintro-message[hidden] { display: none; }
.vgaintro-text .blink { animation: vgaintro-blink 0.457s steps(1) infinite; }
@keyframes vgaintro-blink { 50% { color: transparent; } }
.vgaintro-bar { display: flex; gap: 0.5em; padding: 0.3em 0; }
.vgaintro-bar button { font: inherit; }
.vgaintro-message { position: absolute; left: 0; right: 0; top: 0; padding: 0.6em 0.8em;
  background: #600; color: #fff; font: 14px/1.4 system-ui, sans-serif; white-space: pre-wrap; }
.vgaintro:fullscreen { display: flex; flex-direction: column; align-items: center;
  justify-content: center; background: #000; max-width: none; }
.vgaintro:fullscreen .vgaintro-screen { width: min(100vw, calc(100vh * 4 / 3)); }
.vgaintro:fullscreen .vgaintro-bar { display: none; }
`;

function addStyle(doc) {
  if (doc.getElementById('vgaintro-style')) return;
  const style = doc.createElement('style');
  style.id = 'vgaintro-style';
  style.textContent = STYLE;
  doc.head.appendChild(style);
}

// Intro images are 191,358 bytes (or 191,134 raw); anything past this bound is not one.
const MAX_FILE_BYTES = 1 << 20;
const tooLarge = (name) =>
  `vgaintro: '${name}' is larger than 1 MiB, far more than an intro image (191,358 bytes); ` +
  'choose an intro image file';

const defaultScheduler = {
  now: () => performance.now(),
  requestFrame: (callback) => requestAnimationFrame(callback),
};

export class Player {
  // options: keyTarget (where keys are heard: the player element by default, the document for a
  // page that is the player), manual (no clock: only step() runs retraces, for tests),
  // scheduler ({ now, requestFrame }, replaceable for tests), controls (show the button bar).
  static async create(container, options = {}) {
    const player = new Player(container, options);
    try {
      player.wasm = await loadAssets();
    } catch (e) {
      player.showMessage(`vgaintro: ${e.message}; reload the page to try again`);
      throw e;
    }
    return player;
  }

  constructor(container, options) {
    const doc = container.ownerDocument;
    addStyle(doc);
    this.doc = doc;
    this.options = options;
    this.scheduler = options.scheduler ?? defaultScheduler;
    this.manual = Boolean(options.manual);
    this.clock = new RetraceClock();
    this.core = null;
    this.source = null; // { bytes, name } or null for the demo
    this.frameRequested = false;
    this.firstFrameAt = null;
    this.swallowed = new Set();
    this.held = new Set(); // keys whose make code went to the PC and whose break code has not
    this.box = null; // the screen's size in device pixels, measured again on resize

    this.root = doc.createElement('div');
    this.root.className = 'vgaintro';
    this.root.tabIndex = 0;
    this.screen = doc.createElement('div');
    this.screen.className = 'vgaintro-screen';
    this.canvas = doc.createElement('canvas');
    this.canvas.setAttribute('role', 'img');
    this.canvas.setAttribute('aria-label', 'the intro playing');
    this.canvas.width = 320;
    this.canvas.height = 400;
    this.context = this.canvas.getContext('2d', { alpha: false, desynchronized: true });
    this.frameCanvas = doc.createElement('canvas');
    this.frameContext = this.frameCanvas.getContext('2d', { alpha: false });
    this.text = doc.createElement('pre');
    this.text.className = 'vgaintro-text';
    this.text.hidden = true;
    this.message = doc.createElement('div');
    this.message.className = 'vgaintro-message';
    this.message.setAttribute('role', 'alert');
    this.message.title = 'click to close';
    this.message.hidden = true;
    this.message.addEventListener('click', () => { this.message.hidden = true; });
    this.screen.append(this.canvas, this.text, this.message);
    this.root.append(this.screen);
    if (options.controls !== false) {
      const bar = doc.createElement('div');
      bar.className = 'vgaintro-bar';
      const button = (label, action) => {
        const b = doc.createElement('button');
        b.type = 'button';
        b.textContent = label;
        b.addEventListener('click', () => {
          action();
          this.root.focus();
        });
        bar.append(b);
        return b;
      };
      button('Play again', () => this.restart());
      button('Full screen', () => this.toggleFullscreen());
      this.root.append(bar);
    }
    container.append(this.root);

    this.screen.addEventListener('dblclick', () => this.toggleFullscreen());
    this.screen.addEventListener('click', () => this.root.focus());
    const keys = options.keyTarget ?? this.root;
    keys.addEventListener('keydown', (e) => this.onKey(e, true));
    keys.addEventListener('keyup', (e) => this.onKey(e, false));
    doc.addEventListener('visibilitychange', () => this.onVisibility());
    doc.defaultView?.addEventListener('blur', () => this.releaseHeldKeys());
    if (keys !== doc) this.root.addEventListener('focusout', () => this.releaseHeldKeys());
    if (typeof ResizeObserver !== 'undefined') {
      new ResizeObserver(() => this.onResize()).observe(this.screen);
    }
  }

  // --- what plays ---

  async playDemo() {
    this.source = null;
    return this.begin((core) => core.loadDemo());
  }

  // Plays an intro image file's bytes; a file that is not one shows the core's message.
  async playBytes(bytes, name) {
    this.source = { bytes, name };
    return this.begin((core) => core.loadImage(bytes, name));
  }

  async playUrl(url) {
    let bytes;
    try {
      bytes = await this.fetchImage(url);
    } catch (e) {
      this.showMessage(`vgaintro: '${url}' cannot be loaded (${e.message}); check the address`);
      return false;
    }
    if (!bytes) return false;
    let name = url;
    try {
      name = decodeURIComponent(new URL(url, this.doc.baseURI).pathname.split('/').pop()) || url;
    } catch {
      // the address as given names the file
    }
    return this.playBytes(bytes, name);
  }

  // The bytes at `url`, or null after a message; throws on a network fault.
  async fetchImage(url) {
    const response = await fetch(url);
    if (!response.ok) {
      this.showMessage(
        `vgaintro: '${url}' cannot be loaded: HTTP ${response.status}; check the address`);
      return null;
    }
    // Read in parts and give up past the bound: an address may serve anything, of any size.
    const parts = [];
    let size = 0;
    const reader = response.body.getReader();
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      size += value.length;
      if (size > MAX_FILE_BYTES) {
        reader.cancel().catch(() => {});
        this.showMessage(tooLarge(url));
        return null;
      }
      parts.push(value);
    }
    const bytes = new Uint8Array(size);
    let at = 0;
    for (const part of parts) {
      bytes.set(part, at);
      at += part.length;
    }
    return bytes;
  }

  // A dropped or chosen file; one far larger than any intro image is not read at all.
  async playFile(file) {
    if (file.size > MAX_FILE_BYTES) {
      this.showMessage(tooLarge(file.name));
      return false;
    }
    return this.playBytes(new Uint8Array(await file.arrayBuffer()), file.name);
  }

  async restart() {
    if (this.source) return this.playBytes(this.source.bytes, this.source.name);
    return this.playDemo();
  }

  async begin(load) {
    const core = await Core.create(this.wasm);
    if (fontBytes) core.loadFont(fontBytes);
    try {
      load(core);
    } catch (e) {
      this.showMessage(`vgaintro: ${e.message}`);
      return false;
    }
    this.message.hidden = true;
    this.text.hidden = true;
    this.core = core;
    this.held.clear(); // the new PC has seen no key go down
    core.start();
    this.draw();
    this.clock.start(this.scheduler.now());
    if (this.doc.hidden) this.clock.pause(this.scheduler.now());
    if (!core.running()) this.finish();
    this.requestFrame();
    return true;
  }

  showMessage(text) {
    this.message.textContent = text;
    this.message.hidden = false;
  }

  // --- time ---

  requestFrame() {
    if (this.manual || this.frameRequested) return;
    this.frameRequested = true;
    this.scheduler.requestFrame(() => this.onFrame());
  }

  onFrame() {
    this.frameRequested = false;
    if (!this.core || !this.core.running()) return;
    const n = this.clock.due(this.scheduler.now());
    if (n > 0) {
      if (!this.run(n)) return;
      this.draw();
      if (!this.core.running()) {
        this.finish();
        return;
      }
    }
    this.requestFrame();
  }

  // Runs n retraces; a fault of the core itself (it has none known) ends the run with a message.
  run(n) {
    try {
      this.core.advance(n);
      return true;
    } catch (e) {
      this.showMessage(`vgaintro: the player stopped: ${e.message ?? e}; reload the page`);
      this.core = null;
      return false;
    }
  }

  onVisibility() {
    const now = this.scheduler.now();
    if (this.doc.hidden) this.clock.pause(now);
    else {
      this.clock.resume(now);
      this.requestFrame();
    }
  }

  // Test hook: runs `n` retraces at once, whatever the clock says, and shows the last.
  step(n) {
    if (!this.core || !this.core.running()) return 0;
    const before = this.core.retraces();
    if (!this.run(n)) return 0;
    const ran = this.core.retraces() - before;
    this.draw();
    if (!this.core.running()) this.finish();
    return ran;
  }

  // Retrace waits the presentation has made; while it runs, the frame on the screen is that of
  // wait number `retraces - 1` (as numbered in the headless trace and --snapshot-at).
  get retraces() {
    return this.core ? this.core.retraces() : 0;
  }

  get state() {
    return this.core ? this.core.state() : RunState.idle;
  }

  // --- keys ---

  onKey(event, pressed) {
    if (pressed && event.altKey && (event.code === 'Enter' || event.code === 'NumpadEnter')) {
      event.preventDefault();
      this.swallowed.add(event.code);
      if (!event.repeat) this.toggleFullscreen();
      return;
    }
    if (!pressed && this.swallowed.delete(event.code)) return;
    if (!this.core || !this.core.running()) return;
    const bytes = set1Bytes(event.code, pressed);
    if (bytes.length === 0) return;
    event.preventDefault();
    // A key comes up in the PC only once, and only after it went down there.
    if (!pressed && !this.held.delete(event.code)) return;
    if (pressed) this.held.add(event.code);
    for (const b of bytes) this.core.key(b);
  }

  // Keys held while the page loses the focus never see their key-up: release them, as a
  // keyboard does when its keys come up, so that no shift key stays down in the PC.
  releaseHeldKeys() {
    for (const code of this.held) {
      if (this.core?.running()) for (const b of set1Bytes(code, false)) this.core.key(b);
    }
    this.held.clear();
  }

  toggleFullscreen() {
    if (this.doc.fullscreenElement) this.doc.exitFullscreen?.();
    else this.root.requestFullscreen?.().catch(() => {});
  }

  // --- drawing ---

  // Whole multiples of the frame in each direction, the largest that fit the shown size in
  // device pixels; CSS stretches the rest with pixelated scaling. Never larger than shown, so
  // the browser never drops a scan line, and no larger than needed, which keeps the cost of
  // each frame low.
  backingScale(width, height) {
    if (!this.box) {
      const rect = this.screen.getBoundingClientRect();
      const ratio = this.doc.defaultView?.devicePixelRatio || 1;
      this.box = { width: rect.width * ratio, height: rect.height * ratio };
    }
    const sx = Math.max(1, Math.floor(this.box.width / width) || 1);
    const sy = Math.max(1, Math.floor(this.box.height / height) || 1);
    return [sx, sy];
  }

  draw() {
    const frame = this.core?.frame();
    if (!frame) return;
    const { width, height } = frame;
    if (this.frameCanvas.width !== width || this.frameCanvas.height !== height) {
      this.frameCanvas.width = width;
      this.frameCanvas.height = height;
    }
    this.frameContext.putImageData(new ImageData(frame.rgba, width, height), 0, 0);
    const [sx, sy] = this.backingScale(width, height);
    if (this.canvas.width !== width * sx || this.canvas.height !== height * sy) {
      this.canvas.width = width * sx;
      this.canvas.height = height * sy;
    }
    this.context.imageSmoothingEnabled = false;
    this.context.drawImage(this.frameCanvas, 0, 0, width * sx, height * sy);
    if (this.firstFrameAt === null) this.firstFrameAt = performance.now();
  }

  onResize() {
    this.box = null;
    if (this.core) this.draw();
    if (!this.text.hidden) fitClosingScreen(this.text, this.screen);
  }

  // The presentation has ended: its closing text screen as text.
  finish() {
    if (this.core.state() === RunState.failed) {
      this.showMessage(`vgaintro: the intro stopped: ${this.core.message()}`);
      return;
    }
    if (this.core.state() !== RunState.ended) return;
    renderClosingScreen(this.text, this.core.textCells());
    this.text.hidden = false;
    fitClosingScreen(this.text, this.screen);
  }
}
