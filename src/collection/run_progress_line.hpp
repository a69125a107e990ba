// One line on standard error, rewritten in place, saying how far a long headless run of a
// command has got (a shot far into an intro, the search for its poster on the x86 engine). Shown
// only on a terminal, and only once the run has taken a second.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "collection/frame_capture.hpp"
#include "io/progress_line.hpp"

namespace vgaintro::collection {

class RunProgressLine {
 public:
  // `command` names the command in the line ("shot"); `enabled`: standard error is a terminal.
  // The line waits a second from `started` before it shows.
  RunProgressLine(std::string command, bool enabled,
                  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now());
  RunProgressLine(const RunProgressLine&) = delete;
  RunProgressLine& operator=(const RunProgressLine&) = delete;

  // The progress of a run towards retrace `target` (0: towards no known retrace), saying `doing`.
  RetraceProgress towards(std::uint64_t target, std::string doing);

 private:
  void show(std::uint64_t retrace, std::uint64_t target, const std::string& doing);

  std::string command_;
  io::ProgressLine line_;  // cleared when it goes
};

}  // namespace vgaintro::collection
