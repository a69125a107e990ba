// Emulated retraces by elapsed time. The VGA's vertical retrace comes at 25.175 MHz /
// (800 x 449) = 70.086 Hz, the browser's frame callback at the display's own rate (60 Hz,
// 144 Hz, ...), and hidden tabs get no callbacks at all. So each callback runs as many retraces
// as the elapsed time calls for, never one per callback. A late callback catches up by at most
// `maxCatchUp` retraces and the rest of the gap is let go, so a slow machine never spirals; time
// spent hidden does not count, so a tab that returns carries on where it stopped.
export const RETRACE_HZ = 25175000 / (800 * 449);

export class RetraceClock {
  constructor({ hz = RETRACE_HZ, maxCatchUp = 4 } = {}) {
    this.hz = hz;
    this.maxCatchUp = maxCatchUp;
    this.origin = 0;      // the time (ms) emulated retrace 0 was due
    this.done = 0;        // retraces run since then
    this.pausedAt = null;
  }

  // Retrace 0 is on the screen at `now`.
  start(now) {
    this.origin = now;
    this.done = 0;
    this.pausedAt = null;
  }

  // How many retraces to run at `now`, a frame callback's time in milliseconds.
  due(now) {
    if (this.pausedAt !== null) return 0;
    const target = Math.floor(((now - this.origin) * this.hz) / 1000);
    let n = target - this.done;
    if (n > this.maxCatchUp) {
      n = this.maxCatchUp;
      // Let the rest of the gap go: from now on time counts from this retrace.
      this.origin = now - ((this.done + n) * 1000) / this.hz;
    }
    if (n < 0) n = 0;
    this.done += n;
    return n;
  }

  pause(now) {
    if (this.pausedAt === null) this.pausedAt = now;
  }

  resume(now) {
    if (this.pausedAt === null) return;
    this.origin += now - this.pausedAt;
    this.pausedAt = null;
  }
}
