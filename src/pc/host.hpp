// The one seam between the emulated PC and whatever shows it: a window, the headless runner,
// a recorder. The PC calls the host at each retrace wait and at each retrace; the host reads the
// display state and hands over keyboard bytes. Nothing here knows about the intro.
#pragma once

#include <cstdint>
#include <span>

namespace vgaintro::pc {

class Pc;

// Every call has a body that does nothing (a wait goes on, no stop is asked), so a host overrides
// only what it needs.
class Host {
 public:
  virtual ~Host() = default;

  // The program begins to wait for a vertical retrace; waits are numbered from 0. Returning
  // false abandons the run: the wait then throws RunAbandoned instead of waiting.
  virtual bool retrace_wait_begins(const Pc& /*pc*/, std::uint64_t /*wait_index*/) { return true; }

  // Emulated time has reached the start of a vertical retrace during wait `wait_index`: the
  // frame is complete. The host shows or records it, may give the keyboard controller bytes,
  // and in real time sleeps until the retrace is due.
  virtual void retrace_started(Pc& /*pc*/, std::uint64_t /*wait_index*/) {}

  // Bytes that the program writes to standard output.
  virtual void console_output(std::span<const std::uint8_t> /*bytes*/) {}

  // The host wants the run to end as soon as it can (a signal arrived). An emulated processor
  // asks this between retrace waits too, so that code that never waits still stops; the run
  // then ends as an abandoned one.
  virtual bool stop_requested() { return false; }
};

// The two ways a program's run stops, thrown through the presentation's routines (or the x86
// engine) from deep inside a service call. Only the presentation (run/presentation.hpp)
// catches them: its run() returns how the run ended.

// Thrown by the DOS terminate service: the program has ended and nothing after it runs.
struct ProgramTerminated {
  int exit_code = 0;
};

// Thrown by a retrace wait that the host declined: the run is given up.
struct RunAbandoned {
  std::uint64_t wait_index = 0;
};

}  // namespace vgaintro::pc
