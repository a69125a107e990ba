// The web player: one intro (or a list of them) in one element. The picture is the largest 4:3
// rectangle that fits the element and the window, drawn sharp bilinear at the device's pixels;
// emulated retraces follow elapsed time at 70.086 Hz; real keys reach the emulated keyboard
// controller as set-1 bytes (the intro's own keyboard filter decides what they do); the closing
// screen is the VGA's text screen with a layer of text over it that can be selected and copied.
// The element the player is put in fires `play`, `pause` and `ended` events.
import { Core, RunState } from './core.js';
import { RetraceClock, RETRACE_HZ } from './clock.js';
import { set1Bytes } from './scancodes.js';
import { renderClosingScreen, fitClosingScreen } from './closing_screen.js';
import { ScreenRenderer } from './screen_renderer.js';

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
.vgaintro { position: relative; display: flex; flex-direction: column; align-items: center;
  width: 100%; box-sizing: border-box; outline: none; color: #ccc;
  font: 14px system-ui, sans-serif; }
.vgaintro.fit-box { height: 100%; justify-content: center; }
.vgaintro-screen { position: relative; flex: none; background: #000; overflow: hidden;
  cursor: default; }
.vgaintro-screen canvas { display: block; width: 100%; height: 100%; }
.vgaintro-text { position: absolute; left: 0; top: 0; margin: 0; white-space: pre;
  overflow: hidden; color: transparent; background: transparent; user-select: text;
  cursor: text; transform-origin: 0 0;
  font-family: "DejaVu Sans Mono", "Liberation Mono", Menlo, Consolas, monospace; }
.vgaintro-text::selection { color: transparent; background: rgba(85, 170, 255, 0.45); }
.vgaintro-poster { position: absolute; inset: 0; width: 100%; height: 100%; object-fit: fill; }
.vgaintro-play { position: absolute; left: 50%; top: 50%; width: 4.5em; height: 4.5em;
  transform: translate(-50%, -50%); border: 0; border-radius: 50%; cursor: pointer;
  background: rgba(0, 0, 0, 0.6); color: #fff; font: 2em/1 system-ui, sans-serif; }
.vgaintro-play:hover, .vgaintro-play:focus-visible { background: rgba(40, 80, 160, 0.85); }
.vgaintro-text[hidden], .vgaintro-message[hidden], .vgaintro-poster[hidden],
.vgaintro-play[hidden] { display: none; }
.vgaintro-bar { display: flex; gap: 0.5em; padding: 0.3em 0; flex: none; }
.vgaintro-bar button { font: inherit; }
.vgaintro-message { position: absolute; left: 0; right: 0; top: 0; padding: 0.6em 0.8em;
  background: #600; color: #fff; font: 14px/1.4 system-ui, sans-serif; white-space: pre-wrap; }
.vgaintro:fullscreen { justify-content: center; background: #000; }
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

// A task of its own, after whatever the page has waiting (input, rendering, other players).
function nextTask(callback) {
  const channel = new MessageChannel();
  channel.port1.onmessage = () => {
    channel.port1.close();
    callback();
  };
  channel.port2.postMessage(null);
}

const defaultScheduler = {
  now: () => performance.now(),
  requestFrame: (callback) => requestAnimationFrame(callback),
  requestTask: nextTask,
};

// How long the image's own code may hold the page's thread at a time (ms); the x86 engine looks
// up every few milliseconds of guest code, so no task of the player lasts much longer than this
// however long the code runs between two retraces.
const SLICE_MS = 20;

// The one player that plays while others wait (those made with `concurrent` play regardless).
let playingNow = null;

const DEMO = 'demo';

export class Player {
  // options:
  //   keyTarget   where keys are heard: the player element (default), or the document for a
  //               page that is the player
  //   fit         'width' (default): as wide as the element, as high as 4:3 and the window
  //               allow; 'box': the largest 4:3 that fits the element's own box
  //   look        'plain' (default) or 'scanlines': dark gaps between the scan lines where
  //               each gets at least two device pixels
  //   renderer    'auto' (default): WebGL 2 where the browser has it on a GPU, else canvas 2D;
  //               'webgl': WebGL 2 even where it is drawn in software; '2d': canvas 2D
  //   engine      'native' (default): vgaintro's own presentation routines; 'x86': the image's
  //               own DOS code on the emulated CPU
  //   concurrent  plays alongside other players instead of pausing the one playing
  //   loop        after the end (of the last intro of a list) starts again from the first
  //   length      seconds each intro plays before Esc is pressed for the viewer (for loops)
  //   endSeconds  how long the closing screen stays before a loop goes on (default 4)
  //   manual      no clock: only step() runs retraces, for tests
  //   scheduler   { now, requestFrame, requestTask }, replaceable for tests
  //   controls    false hides the button bar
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
    this.container = container;
    this.options = options;
    this.scheduler = options.scheduler ?? defaultScheduler;
    this.manual = Boolean(options.manual);
    this.fit = options.fit === 'box' ? 'box' : 'width';
    this.look = options.look === 'scanlines' ? 'scanlines' : 'plain';
    this.engine = options.engine === 'x86' ? 'x86' : 'native';
    this.clock = new RetraceClock();
    this.core = null;
    this.posterCore = null; // the core finding the poster of a cued intro
    this.still = null; // the cued intro's poster frame, found by posterCore (a copy of its own)
    // The cores whose runs go on in slices (their code runs long between two retraces), and
    // what waits for a pause or a hidden page to end to let one go on.
    this.slicing = new Set();
    this.heldRuns = [];
    this.source = null; // { bytes, name } or null for the demo
    this.playlist = [DEMO];
    this.position = 0;
    this.cued = false; // the playlist's current intro is fetched (into this.source)
    this.paused = false;
    this.frameRequested = false;
    this.firstFrameAt = null;
    this.endedAt = null; // when the closing screen came up, and its frame then
    this.shownFrame = -1;
    this.swallowed = new Set();
    this.heldKeys = new Set(); // keys whose make code went to the PC and whose break code has not
    this.device = null; // the canvas's size in device pixels
    this.gains = { rows: -1, values: null };

    this.root = doc.createElement('div');
    this.root.className = `vgaintro fit-${this.fit}`;
    this.root.tabIndex = 0;
    this.screen = doc.createElement('div');
    this.screen.className = 'vgaintro-screen';
    this.canvas = doc.createElement('canvas');
    this.canvas.setAttribute('role', 'img');
    this.canvas.setAttribute('aria-label', 'the intro playing');
    this.canvas.width = 320;
    this.canvas.height = 400;
    this.renderer = new ScreenRenderer(this.canvas, { kind: options.renderer ?? 'auto' });
    this.text = doc.createElement('pre');
    this.text.className = 'vgaintro-text';
    this.text.hidden = true;
    this.posterImage = doc.createElement('img');
    this.posterImage.className = 'vgaintro-poster';
    this.posterImage.alt = '';
    this.posterImage.hidden = true;
    this.playButton = doc.createElement('button');
    this.playButton.type = 'button';
    this.playButton.className = 'vgaintro-play';
    this.playButton.textContent = '\u25b6';
    this.playButton.setAttribute('aria-label', 'Play');
    this.playButton.hidden = true;
    this.playButton.addEventListener('click', (e) => {
      e.stopPropagation();
      this.play();
    });
    this.message = doc.createElement('div');
    this.message.className = 'vgaintro-message';
    this.message.setAttribute('role', 'alert');
    this.message.title = 'click to close';
    this.message.hidden = true;
    this.message.addEventListener('click', () => { this.message.hidden = true; });
    this.screen.append(this.canvas, this.posterImage, this.text, this.playButton, this.message);
    this.root.append(this.screen);
    this.bar = null;
    if (options.controls !== false) {
      this.bar = doc.createElement('div');
      this.bar.className = 'vgaintro-bar';
      const button = (label, action) => {
        const b = doc.createElement('button');
        b.type = 'button';
        b.textContent = label;
        b.addEventListener('click', () => {
          action();
          this.root.focus();
        });
        this.bar.append(b);
        return b;
      };
      this.pauseButton = button('Pause', () => (this.isPlaying ? this.pause() : this.play()));
      button('Play again', () => this.restart());
      button('Full screen', () => this.toggleFullscreen());
      this.root.append(this.bar);
    }
    container.append(this.root);

    this.screen.addEventListener('dblclick', () => this.toggleFullscreen());
    this.screen.addEventListener('click', () => {
      if (!this.playButton.hidden) this.play();
      this.root.focus();
    });
    const keys = options.keyTarget ?? this.root;
    keys.addEventListener('keydown', (e) => this.onKey(e, true));
    keys.addEventListener('keyup', (e) => this.onKey(e, false));
    doc.addEventListener('visibilitychange', () => this.onVisibility());
    doc.addEventListener('fullscreenchange', () => this.layout());
    const view = doc.defaultView;
    view?.addEventListener('blur', () => this.releaseHeldKeys());
    view?.addEventListener('resize', () => this.layout());
    if (keys !== doc) this.root.addEventListener('focusout', () => this.releaseHeldKeys());
    if (typeof ResizeObserver !== 'undefined') {
      new ResizeObserver(() => this.layout()).observe(container);
      // The canvas's own size in device pixels, as the browser will show it: the backing
      // store takes exactly that size, so that no pixel is stretched again.
      const observer = new ResizeObserver((entries) => this.onCanvasResize(entries[0]));
      try {
        observer.observe(this.canvas, { box: 'device-pixel-content-box' });
      } catch {
        observer.observe(this.canvas);
      }
    }
    this.layout();
  }

  // --- what plays ---

  // The addresses to play in turn ('demo' for the built-in demo); nothing starts yet.
  setPlaylist(addresses) {
    this.playlist = addresses.length > 0 ? [...addresses] : [DEMO];
    this.position = 0;
    this.cued = false;
  }

  // 'native' or 'x86' (see the options); an intro that has begun starts again on the new engine.
  async setEngine(name) {
    this.engine = name === 'x86' ? 'x86' : 'native';
    return this.core ? this.restart() : true;
  }

  async playDemo() {
    return this.begin((core) => core.loadDemo(), null);
  }

  // Plays an intro image file's bytes; a file that is not one shows the core's message, and
  // the intro playing (if any) stays what Play again and the engine box start anew.
  async playBytes(bytes, name) {
    return this.begin((core) => core.loadImage(bytes, name), { bytes, name });
  }

  async playUrl(url) {
    const source = await this.fetchSource(url);
    if (!source) return false;
    return this.playBytes(source.bytes, source.name);
  }

  // A playlist entry's { bytes, name }, or null for the demo (and false after a message).
  async fetchSource(url) {
    if (url === DEMO || url === '') return null;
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
    return { bytes, name };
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

  // The playlist's current intro, ready to play on a click: its poster (the page's image, or
  // the intro's first frame after its entry transition) under a play button.
  async cue(posterUrl = null) {
    const source = await this.fetchSource(this.playlist[this.position]);
    if (source === false) return false;
    this.source = source;
    this.cued = true;
    this.playButton.hidden = false;
    this.paused = true;
    if (posterUrl) {
      this.posterImage.src = posterUrl;
      this.posterImage.hidden = false;
      return true;
    }
    const core = await this.newCore();
    try {
      if (source) core.loadImage(source.bytes, source.name);
      else core.loadDemo();
    } catch (e) {
      this.showMessage(`vgaintro: ${e.message}`);
      return false;
    }
    if (this.core) return true; // a click got in first
    this.posterCore = core;
    const found = await this.drive(core, (c) => c.start()) &&
      await this.drive(core, (c) => c.runToMainLoop());
    // Drawn unless a click got in first. Kept, so that a resize draws it again at the new size
    // (the core is let go).
    const frame = found && !this.core ? core.frame() : null;
    if (frame) {
      this.still = { width: frame.width, height: frame.height, rgba: frame.rgba.slice() };
      this.drawFrame(this.still, null);
    }
    if (this.posterCore === core) this.posterCore = null;
    return true;
  }

  // Starts the cued intro, or goes on after a pause.
  async play() {
    if (!this.isPlaying) this.pauseOthers();
    this.playButton.hidden = true;
    this.posterImage.hidden = true;
    this.root.focus({ preventScroll: true });
    if (this.core && !this.core.running()) return this.restart(); // after the end: anew
    if (!this.core) {
      this.paused = false;
      if (!this.cued) {
        const source = await this.fetchSource(this.playlist[this.position]);
        if (source === false) return false;
        this.source = source;
        this.cued = true;
      }
      return this.begin((core) => (this.source
        ? core.loadImage(this.source.bytes, this.source.name) : core.loadDemo()), this.source);
    }
    if (this.paused) {
      this.paused = false;
      this.clock.resume(this.scheduler.now());
      this.releaseSlices();
      this.requestFrame();
      this.updateButtons();
      this.fire('play');
    }
    return true;
  }

  pause() {
    if (this.paused) return;
    this.paused = true;
    this.clock.pause(this.scheduler.now());
    this.releaseHeldKeys();
    if (playingNow === this) playingNow = null;
    this.updateButtons();
    this.fire('pause');
  }

  get isPlaying() {
    return Boolean(this.core) && !this.paused && this.core.running();
  }

  pauseOthers() {
    if (this.options.concurrent) return;
    if (playingNow && playingNow !== this && !playingNow.options.concurrent) playingNow.pause();
    playingNow = this;
  }

  async restart() {
    this.paused = false;
    this.pauseOthers();
    if (this.source) return this.playBytes(this.source.bytes, this.source.name);
    return this.playDemo();
  }

  async newCore() {
    const core = await Core.create(this.wasm);
    core.sliceMs = SLICE_MS;
    core.setEngine(this.engine);
    if (fontBytes) core.loadFont(fontBytes);
    return core;
  }

  // Starts a new core on what `load` loads, from `source` (null for the demo), which becomes
  // the player's source once loaded, or when nothing else plays.
  async begin(load, source) {
    const core = await this.newCore();
    try {
      load(core);
      const length = Number(this.options.length);
      if (length > 0) core.setKeys(`esc@${Math.round(length * RETRACE_HZ)}`);
    } catch (e) {
      if (!this.core) {
        this.source = source;
        this.cued = true;
      }
      this.showMessage(`vgaintro: ${e.message}`);
      return false;
    }
    this.source = source;
    this.cued = true;
    this.message.hidden = true;
    this.text.hidden = true;
    this.playButton.hidden = true;
    this.posterImage.hidden = true;
    this.paused = false;
    this.endedAt = null;
    this.core = core;
    this.posterCore = null;
    this.still = null;
    this.releaseSlices(); // an earlier core's run, held by a pause, ends
    this.heldKeys.clear(); // the new PC has seen no key go down
    this.pauseOthers();
    // The image's code may run long before its first retrace (or never reach one).
    if (!this.attempt(core, (c) => c.start())) return false;
    this.updateButtons();
    if (!(await this.drive(core))) return false;
    this.draw();
    this.clock.start(this.scheduler.now());
    if (this.doc.hidden || this.paused) this.clock.pause(this.scheduler.now());
    this.updateButtons();
    if (!this.paused) this.fire('play');
    if (!core.running()) this.finish();
    this.requestFrame();
    return true;
  }

  showMessage(text) {
    this.message.textContent = text;
    this.message.hidden = false;
  }

  fire(name) {
    this.container.dispatchEvent(new CustomEvent(name, {
      detail: { player: this, src: this.playlist[this.position] },
    }));
  }

  updateButtons() {
    if (this.pauseButton) this.pauseButton.textContent = this.isPlaying ? 'Pause' : 'Play';
  }

  // --- time ---

  requestFrame() {
    if (this.manual || this.frameRequested) return;
    this.frameRequested = true;
    this.scheduler.requestFrame(() => this.onFrame());
  }

  onFrame() {
    this.frameRequested = false;
    // A run going on in slices asks for the next frame once it is through.
    if (!this.core || this.paused || this.doc.hidden || this.slicing.has(this.core)) return;
    if (this.endedAt) {
      this.onClosingFrame();
      return;
    }
    if (!this.core.running()) return;
    const n = this.clock.due(this.scheduler.now());
    if (n > 0) {
      const core = this.core;
      if (!this.attempt(core, (c) => c.advance(n))) return;
      if (core.busy) {
        this.drive(core).then((done) => {
          if (done && this.shown()) this.requestFrame();
        });
        return;
      }
      if (!this.shown()) return;
    }
    this.requestFrame();
  }

  // After retraces have run: shows the last; false when the run has ended without a closing
  // screen to keep up (a fault).
  shown() {
    this.draw();
    if (this.core.running()) return true;
    this.finish();
    return Boolean(this.endedAt);
  }

  // The closing screen stays up with its characters and cursor blinking as the VGA's frames
  // go on; a loop moves on after its time.
  onClosingFrame() {
    const elapsed = this.scheduler.now() - this.endedAt.time;
    const frame = this.endedAt.frame + Math.floor((elapsed * RETRACE_HZ) / 1000);
    // The blink phases change every 8 frames.
    if (Math.floor(frame / 8) !== Math.floor(this.shownFrame / 8)) this.draw(frame);
    const hold = this.options.endSeconds ?? 4;
    const goesOn = this.options.loop || this.position + 1 < this.playlist.length;
    if (goesOn && (this.options.length > 0 || this.options.loop) && elapsed >= hold * 1000) {
      this.next();
      return;
    }
    this.requestFrame();
  }

  async next() {
    this.position = (this.position + 1) % this.playlist.length;
    this.core = null;
    this.releaseSlices();
    this.endedAt = null;
    const source = await this.fetchSource(this.playlist[this.position]);
    if (source === false) return;
    this.source = source;
    if (source) await this.playBytes(source.bytes, source.name);
    else await this.playDemo();
  }

  // Runs `work` on `core`; false after a fault of the core itself (it has none known), which
  // ends the run with a message.
  attempt(core, work) {
    try {
      work(core);
      return true;
    } catch (e) {
      this.showMessage(`vgaintro: the player stopped: ${e.message ?? e}; reload the page`);
      if (this.core === core) this.core = null;
      if (this.posterCore === core) this.posterCore = null;
      return false;
    }
  }

  // Runs `work` (if given) on `core`, and while the image's code keeps the core busy, goes on
  // a slice at a time on later tasks: the page's thread is never held long, whatever the code
  // does, and only the wall clock is cut up (the run is the same). A pause or a hidden page
  // holds the run of the playing core (but for step() in manual mode). True once through;
  // false when the core was dropped meanwhile (a restart, the next intro, a click on a poster
  // still being found) or failed.
  async drive(core, work = null) {
    if (work && !this.attempt(core, work)) return false;
    const wanted = () => core === this.core || core === this.posterCore;
    while (core.busy) {
      this.slicing.add(core);
      await new Promise((resolve) => (this.scheduler.requestTask ?? nextTask)(resolve));
      while (core === this.core && !this.manual && (this.paused || this.doc.hidden)) {
        await new Promise((resolve) => this.heldRuns.push(resolve));
      }
      if (!wanted()) break;
      if (!this.attempt(core, (c) => c.proceed())) break;
    }
    this.slicing.delete(core);
    return !core.busy && wanted();
  }

  // Lets held runs go on (or see that they are no longer wanted).
  releaseSlices() {
    const held = this.heldRuns;
    this.heldRuns = [];
    for (const resolve of held) resolve();
  }

  onVisibility() {
    const now = this.scheduler.now();
    if (this.doc.hidden) {
      this.clock.pause(now);
      return;
    }
    if (!this.paused) {
      this.clock.resume(now);
      this.releaseSlices();
      this.requestFrame();
    }
  }

  // Test hook: runs `n` retraces, whatever the clock says, and shows the last; resolves with
  // how many ran.
  async step(n) {
    const core = this.core;
    if (!core || !core.running() || this.slicing.has(core)) return 0;
    const before = core.retraces();
    if (!(await this.drive(core, (c) => c.advance(n)))) return core.retraces() - before;
    this.shown();
    return core.retraces() - before;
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
    if (!this.core || !this.core.running() || (pressed && this.paused)) return;
    const bytes = set1Bytes(event.code, pressed);
    if (bytes.length === 0) return;
    event.preventDefault();
    // A key comes up in the PC only once, and only after it went down there.
    if (!pressed && !this.heldKeys.delete(event.code)) return;
    if (pressed) this.heldKeys.add(event.code);
    for (const b of bytes) this.core.key(b);
  }

  // Keys held while the page loses the focus never see their key-up: release them, as a
  // keyboard does when its keys come up, so that no shift key stays down in the PC.
  releaseHeldKeys() {
    for (const code of this.heldKeys) {
      if (this.core?.running()) for (const b of set1Bytes(code, false)) this.core.key(b);
    }
    this.heldKeys.clear();
  }

  toggleFullscreen() {
    if (this.doc.fullscreenElement) this.doc.exitFullscreen?.();
    else this.root.requestFullscreen?.().catch(() => {});
  }

  // --- size and drawing ---

  // The largest 4:3 screen that fits: in full screen the whole screen; otherwise the element's
  // width, and its height ('box') or the window's ('width'), less the button bar. The size is
  // a whole number of device pixels, so the canvas maps onto them one to one.
  layout() {
    const view = this.doc.defaultView;
    if (!view) return;
    const ratio = view.devicePixelRatio || 1;
    let width;
    let height;
    if (this.doc.fullscreenElement === this.root) {
      width = view.innerWidth;
      height = view.innerHeight;
    } else {
      const bar = this.bar ? this.bar.getBoundingClientRect().height : 0;
      width = this.root.clientWidth;
      height = (this.fit === 'box' ? this.container.clientHeight : view.innerHeight) - bar;
    }
    const deviceWidth = Math.max(4, Math.floor(Math.min(width, (height * 4) / 3) * ratio));
    const deviceHeight = Math.floor((deviceWidth * 3) / 4);
    this.screen.style.width = `${deviceWidth / ratio}px`;
    this.screen.style.height = `${deviceHeight / ratio}px`;
    if (!this.text.hidden) fitClosingScreen(this.text, deviceWidth / ratio, deviceHeight / ratio);
  }

  onCanvasResize(entry) {
    const ratio = this.doc.defaultView?.devicePixelRatio || 1;
    let width = Math.round(entry.contentRect.width * ratio);
    let height = Math.round(entry.contentRect.height * ratio);
    // The browser's own snapped size, where it gives one that agrees (an emulated pixel ratio
    // is not applied to it).
    const box = entry.devicePixelContentBoxSize?.[0];
    if (box && Math.abs(box.inlineSize - width) <= 1 && Math.abs(box.blockSize - height) <= 1) {
      width = box.inlineSize;
      height = box.blockSize;
    }
    if (width === 0 || height === 0) return;
    this.device = { width, height };
    this.redraw();
  }

  // The canvas's backing store at the shown size in device pixels.
  fitCanvas() {
    if (!this.device) {
      const rect = this.canvas.getBoundingClientRect();
      const ratio = this.doc.defaultView?.devicePixelRatio || 1;
      this.device = { width: Math.max(1, Math.round(rect.width * ratio)),
        height: Math.max(1, Math.round(rect.height * ratio)) };
    }
    if (this.canvas.width !== this.device.width || this.canvas.height !== this.device.height) {
      this.canvas.width = this.device.width;
      this.canvas.height = this.device.height;
    }
  }

  // The look's darkening of each canvas row (null: none), from the core's description.
  rowGains(core) {
    if (this.look === 'plain') return null;
    if (this.gains.rows !== this.canvas.height) {
      this.gains = { rows: this.canvas.height,
        values: core.rowGains(this.look, 400, this.canvas.height) };
    }
    return this.gains.values;
  }

  drawFrame(frame, core = this.core) {
    if (!frame) return;
    this.fitCanvas();
    this.renderer.draw(frame, core ? this.rowGains(core) : null);
  }

  // Shows the display's frame now, or frame `number` of the closing screen.
  draw(number = null) {
    const frame = this.core?.frame(number);
    if (!frame) return;
    this.drawFrame(frame);
    this.shownFrame = number ?? this.core.retraces();
    if (this.firstFrameAt === null) this.firstFrameAt = performance.now();
  }

  // Draws what is on the screen again (at the canvas's size now): the intro's frame, or the
  // poster found for a cued one.
  redraw() {
    if (this.core) this.draw(this.endedAt ? this.shownFrame : null);
    else if (this.still) this.drawFrame(this.still, null);
  }

  // Test hook: the canvas's pixels as drawn now, { width, height, rgba }; drawn again first,
  // from the core (or the poster), in the task that reads them.
  screenPixels() {
    this.redraw();
    return { width: this.canvas.width, height: this.canvas.height,
      rgba: this.renderer.pixels() };
  }

  // The presentation has ended: its closing text screen, with the text over it.
  // A fault shows its message with the x86 engine's notes of the run (interrupts the emulated
  // PC does not provide), which often tell why the code went astray.
  finish() {
    if (this.core.state() === RunState.failed) {
      const notes = this.core.notes().map((note) => `\nvgaintro: ${note} (reported once)`);
      this.showMessage(`vgaintro: the intro stopped: ${this.core.message()}${notes.join('')}`);
      if (playingNow === this) playingNow = null;
      this.updateButtons();
      return;
    }
    if (this.core.state() !== RunState.ended) return;
    renderClosingScreen(this.text, this.core.textCells());
    this.text.hidden = false;
    this.layout();
    this.endedAt = { time: this.scheduler.now(), frame: this.core.retraces() };
    if (playingNow === this) playingNow = null;
    this.updateButtons();
    this.fire('ended');
  }
}
