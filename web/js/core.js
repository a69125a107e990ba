// The wasm core behind a small JavaScript interface, for the page and for Node alike: load an
// image (or the built-in demo), run it retrace by retrace, hand it keyboard bytes, read back
// the frame, the text screen and the headless trace. No browser API is used here.
import createVgaintroCore from './vgaintro-core.js';

export const RunState = Object.freeze({ idle: 0, running: 1, ended: 2, stopped: 3, failed: 4 });

export class Core {
  // `wasm` is the compiled core (a WebAssembly.Module): each Core is a fresh instance of it, so a
  // new run never inherits the memory or the suspended stack of an old one.
  static async create(wasm) {
    const core = new Core();
    core.module = await createVgaintroCore({
      instantiateWasm: (imports, receive) => {
        WebAssembly.instantiate(wasm, imports).then((instance) => receive(instance));
        return {};
      },
      vgaintroShouldPause: () => core.shouldPause(),
      vgaintroShouldYield: () => core.shouldYield(),
      print: () => {},
      printErr: () => {},
    });
    return core;
  }

  constructor() {
    this.module = null;
    this.passes = 0;        // retraces still to run before the next pause
    this.freeRun = false;   // never pause: run to the end at once (headless)
    this.untilMainLoop = 0; // retraces left to find the end of the entry transition
    // How long (ms) one call may run before it hands the thread back, at a retrace or inside the
    // image's own code (Infinity: never, as under Node); then `busy` is true and proceed() goes
    // on. Only the wall clock is sliced: the run, the guest's budget and the trace are the same.
    this.sliceMs = Infinity;
    this.sliceEnds = Infinity;
    this.busy = false;      // suspended before what the last call asked for was through
    this.guestSlices = 0;   // times the run was suspended inside the guest's code
  }

  sliceOver() {
    if (this.sliceEnds === Infinity || performance.now() < this.sliceEnds) return false;
    this.busy = true;
    return true;
  }

  // Inside the guest's code, where the x86 engine looks up from it: true to suspend the run.
  shouldYield() {
    if (this.freeRun || !this.sliceOver()) return false;
    this.guestSlices += 1;
    return true;
  }

  // Goes on with the suspended run (at a retrace, or inside the guest's code) for one slice.
  resume() {
    this.busy = false;
    this.sliceEnds = performance.now() + this.sliceMs;
    this.module.vgaintroResume();
  }

  // At a retrace: true to suspend the run there. Retraces still due suspend it too when the
  // slice's time is over (busy: proceed() goes on with them).
  shouldPause() {
    if (this.freeRun) return false;
    if (this.untilMainLoop > 0) {
      this.untilMainLoop -= 1;
      return this.keyStatusChecks() > 0 || this.sliceOver();
    }
    if (this.passes > 0) {
      this.passes -= 1;
      return this.sliceOver();
    }
    return true;
  }

  withBytes(bytes, fn) {
    const m = this.module;
    const at = m._malloc(Math.max(1, bytes.length));
    m.HEAPU8.set(bytes, at);
    try {
      return fn(at, bytes.length);
    } finally {
      m._free(at);
    }
  }

  withString(text, fn) {
    const m = this.module;
    const size = m.lengthBytesUTF8(text) + 1;
    const at = m._malloc(size);
    m.stringToUTF8(text, at, size);
    try {
      return fn(at);
    } finally {
      m._free(at);
    }
  }

  message() {
    return this.module.UTF8ToString(this.module._vgaintro_message());
  }

  // The x86 engine's one-time notes so far (an interrupt the emulated PC does not provide).
  notes() {
    return this.module.UTF8ToString(this.module._vgaintro_notes()).split('\n').filter(Boolean);
  }

  // Throws an Error with the core's one-line message when the file is not an intro image.
  loadImage(bytes, name) {
    const status = this.withBytes(bytes, (at, size) =>
      this.withString(name, (n) => this.module._vgaintro_load(at, size, n)));
    if (status !== 0) throw new Error(this.message());
  }

  loadDemo() {
    this.module._vgaintro_load_demo();
  }

  // 'native' (the built-in routines) or 'x86' (the image's own code): for the images loaded
  // from now on.
  setEngine(name) {
    this.module._vgaintro_set_engine(name === 'x86' ? 1 : 0);
  }

  loadFont(bytes) {
    if (this.withBytes(bytes, (at, size) => this.module._vgaintro_load_font(at, size)) !== 0) {
      throw new Error(this.message());
    }
  }

  setKeys(list) {
    if (this.withString(list, (at) => this.module._vgaintro_set_keys(at)) !== 0) {
      throw new Error(this.message());
    }
  }

  setMaxRetraces(n) { this.module._vgaintro_set_max_retraces(n ?? -1); }
  setTracing(on) { this.module._vgaintro_set_tracing(on ? 1 : 0); }

  state() { return this.module._vgaintro_state(); }
  exitCode() { return this.module._vgaintro_exit_code(); }
  retraces() { return this.module._vgaintro_retraces(); }
  videoMode() { return this.module._vgaintro_video_mode(); }
  running() { return this.state() === RunState.running; }

  // Starts the loaded image; returns at retrace 0 with its frame complete (or at the end), or
  // busy when the image's code has run a whole slice before it.
  start() {
    this.passes = 0;
    this.busy = false;
    this.sliceEnds = performance.now() + this.sliceMs;
    this.module._vgaintro_run();
  }

  // Goes on after a call that returned busy, with what that call asked for (the retraces of
  // advance(), the search of runToMainLoop()); busy again when one more slice was not enough.
  proceed() {
    if (this.busy && this.running()) this.resume();
    if (!this.busy) this.untilMainLoop = 0;
  }

  // Runs the whole presentation at once, never pausing (the headless player).
  runToEnd() {
    this.freeRun = true;
    try {
      if (this.state() === RunState.idle) this.module._vgaintro_run();
      else if (this.running()) this.module.vgaintroResume();
    } finally {
      this.freeRun = false;
      this.busy = false;
    }
  }

  // Runs `n` more retraces (n >= 1); returns how many ran. They all run unless the call's slice
  // of time runs out first: then busy, and proceed() runs the rest.
  advance(n) {
    if (!this.running() || n < 1 || this.busy) return 0;
    const before = this.retraces();
    this.passes = n - 1;
    this.resume();
    if (!this.busy) this.passes = 0;
    return this.retraces() - before;
  }

  key(byte) { this.module._vgaintro_key(byte); }

  // 0 until the intro asks for a key for the first time: its entry transition has ended.
  keyStatusChecks() { return this.module._vgaintro_key_status_checks(); }

  // Runs on without pausing until the entry transition has ended (or the run ends, or
  // `limit` retraces have passed): the frame then on the display is the intro's poster.
  // Busy as advance() can be.
  runToMainLoop(limit = 20000) {
    if (!this.running() || this.busy) return;
    this.freeRun = false;
    this.untilMainLoop = limit;
    try {
      this.passes = 0;
      this.resume();
    } finally {
      if (!this.busy) this.untilMainLoop = 0;
    }
  }

  // The brightness of each of `rows` rows (255: unchanged) under the look named `look`, for
  // `scanLines` scan lines; null when the look changes none (one description of the look for
  // every player, in the core).
  rowGains(look, scanLines, rows) {
    const m = this.module;
    const at = this.withString(look, (name) => m._vgaintro_row_gains(name, scanLines, rows));
    return at ? m.HEAPU8.slice(at, at + rows) : null;
  }

  // { width, height, rgba: Uint8ClampedArray view into the core's memory (valid until the
  // next call) }, or null when nothing is loaded. `number` is the display's frame for the
  // blink phase of text mode (default: the retraces so far).
  frame(number = null) {
    const m = this.module;
    const at = number === null ? m._vgaintro_render_frame() : m._vgaintro_render_frame_at(number);
    if (!at) return null;
    const width = m._vgaintro_frame_width();
    const height = m._vgaintro_frame_height();
    return { width, height, rgba: new Uint8ClampedArray(m.HEAPU8.buffer, at, width * height * 4) };
  }

  // 2,000 cells { ch, fg, bg, blink } of the 80 x 25 text screen.
  textCells() {
    const m = this.module;
    const at = m._vgaintro_text_cells();
    if (!at) return [];
    const words = new Uint32Array(m.HEAPU8.buffer, at, 2000 * 4);
    const cells = [];
    for (let i = 0; i < 2000; i += 1) {
      cells.push({
        ch: String.fromCodePoint(words[4 * i]),
        fg: words[4 * i + 1],
        bg: words[4 * i + 2],
        blink: words[4 * i + 3] !== 0,
      });
    }
    return cells;
  }

  textCrc() {
    return this.module.UTF8ToString(this.module._vgaintro_text_crc32());
  }

  console() {
    const m = this.module;
    const at = m._vgaintro_console();
    return at ? m.HEAPU8.slice(at, at + m._vgaintro_console_size()) : new Uint8Array(0);
  }

  trace() {
    const m = this.module;
    const at = m._vgaintro_trace();
    return m.HEAPU8.slice(at, at + m._vgaintro_trace_size());
  }
}
