// Emulated retraces by elapsed time, under a faked clock: the rate is the VGA's 70.086 Hz at
// any display rate, a late callback catches up by a few retraces at most, and time spent in a
// hidden tab does not count.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { RetraceClock, RETRACE_HZ } from '../js/clock.js';

function runFrames(clock, start, rate, seconds) {
  let now = start;
  let total = 0;
  const perFrame = new Set();
  for (let i = 1; i <= Math.round(rate * seconds); i += 1) {
    now = start + (i * 1000) / rate;
    const n = clock.due(now);
    perFrame.add(n);
    total += n;
  }
  return { now, total, perFrame };
}

test('70.086 retraces per second whatever the display rate', () => {
  assert.ok(Math.abs(RETRACE_HZ - 70.086) < 0.0005);
  for (const rate of [30, 60, 75, 144, 240]) {
    const clock = new RetraceClock();
    clock.start(1000);
    const { total, perFrame } = runFrames(clock, 1000, rate, 60);
    assert.ok(Math.abs(total - 60 * RETRACE_HZ) < 1, `${rate} Hz: ${total} retraces in 60 s`);
    const most = Math.ceil(RETRACE_HZ / rate);
    for (const n of perFrame) assert.ok(n <= most, `${rate} Hz: ${n} retraces in one frame`);
  }
});

test('a late frame catches up by at most four retraces and the rest of the gap is let go', () => {
  const clock = new RetraceClock();
  clock.start(0);
  runFrames(clock, 0, 60, 1);
  assert.equal(clock.due(1000 + 3000), 4);
  const { total } = runFrames(clock, 4000, 60, 10);
  assert.ok(Math.abs(total - 10 * RETRACE_HZ) < 1);
});

test('a hidden tab pauses; on return the run goes on without a burst', () => {
  const clock = new RetraceClock();
  clock.start(0);
  const first = runFrames(clock, 0, 144, 5);
  clock.pause(first.now);
  assert.equal(clock.due(first.now + 2000), 0);
  clock.resume(first.now + 30000);
  const second = runFrames(clock, first.now + 30000, 144, 5);
  assert.ok(Math.max(...second.perFrame) <= 1);
  assert.ok(Math.abs(first.total + second.total - 10 * RETRACE_HZ) < 1);
});
