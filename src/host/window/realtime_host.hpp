// The host of the presentation in the window player: at every retrace it sleeps until the
// retrace is due on the wall clock and then lets the window show the finished frame and hand
// the keyboard controller the bytes of the keys pressed meanwhile.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "io/progress_line.hpp"
#include "pc/host.hpp"
#include "pc/pc.hpp"

namespace vgaintro::host::window {

// Nanoseconds from power-on to the dot: 10^9 / 25,175,000 = 40,000 / 1,007 ns per dot, kept
// exact so that deadlines never drift.
constexpr std::uint64_t dot_to_nanoseconds(std::uint64_t dot) {
  return dot / 1007 * 40000 + dot % 1007 * 40000 / 1007;
}

// What the window does at each retrace once it is due. It runs on the thread that runs the
// presentation, between two of its frames: one wake-up a frame serves both, and the frame is
// read straight from the emulated display.
class RetraceListener {
 public:
  virtual ~RetraceListener() = default;
  // `behind`: the wake-up came after the next retrace was due as well; the window may leave
  // this frame undrawn so that the emulation catches up.
  virtual void retrace_due(pc::Pc& pc, bool behind) = 0;
  // The player was asked to end (a signal): the run stops even between retraces.
  [[nodiscard]] virtual bool stop_requested() const { return false; }
  // Called every so many retraces while they run at once, unseen (see fast_forward_to).
  virtual void retraces_pass_unseen() {}
};

struct PacingSample {
  std::uint64_t retrace = 0;
  std::int64_t deadline_ns = 0;  // since the run began
  std::int64_t woke_ns = 0;
};

class RealtimeHost : public pc::Host {
 public:
  using Clock = std::chrono::steady_clock;

  // `console` gets the presentation's standard output at once when not null.
  RealtimeHost(RetraceListener& listener, std::FILE* console);

  // The window was closed: the next retrace wait gives the run up.
  void abandon() { abandoned_ = true; }
  void keep_pacing_log(bool keep);
  // The run goes through the retrace waits before `wait_index` at once, on emulated time with
  // nothing shown, and plays in real time from there (with a progress line on a terminal's
  // standard error when that takes more than a second).
  void fast_forward_to(std::uint64_t wait_index) { fast_forward_to_ = wait_index; }
  // The number of the last retrace wait the run began.
  [[nodiscard]] std::uint64_t retrace_reached() const { return reached_; }
  // Where a run that takes this one's place goes on: the retrace reached, or the one this run
  // was hurrying to when it stopped before showing it.
  [[nodiscard]] std::uint64_t retrace_to_go_on_from() const {
    return fast_forwarding_ && fast_forward_to_ > reached_ ? fast_forward_to_ : reached_;
  }
  [[nodiscard]] const std::vector<PacingSample>& pacing_log() const { return log_; }

  bool retrace_wait_begins(const pc::Pc& pc, std::uint64_t wait_index) override;
  void retrace_started(pc::Pc& pc, std::uint64_t wait_index) override;
  void console_output(std::span<const std::uint8_t> bytes) override;
  bool stop_requested() override { return listener_.stop_requested(); }

  [[nodiscard]] const std::vector<std::uint8_t>& console_bytes() const { return console_bytes_; }
  // Why the presentation's output could not be written to the console; empty when it could.
  [[nodiscard]] const std::string& console_fault() const { return console_fault_; }

 private:
  // Sleeps until the retrace at `dot` is due; true when the next one is due already.
  bool sleep_until_due(std::uint64_t dot);
  // The deadlines counted from now on, once the fast-forward has reached its retrace.
  void end_fast_forward(std::uint64_t dot);
  void show_fast_forward_progress(std::uint64_t wait_index);

  RetraceListener& listener_;
  std::FILE* console_;
  bool abandoned_ = false;
  Clock::time_point origin_;  // the run's start, for the log
  Clock::time_point start_;   // power-on as the deadlines count it
  std::vector<std::uint8_t> console_bytes_;
  std::string console_fault_;
  bool keep_log_ = false;
  std::vector<PacingSample> log_;
  std::uint64_t fast_forward_to_ = 0;
  bool fast_forwarding_ = true;         // until the first retrace at or past fast_forward_to_
  io::ProgressLine fast_forward_line_;  // once the unseen retraces have taken a second
  std::uint64_t reached_ = 0;
};

}  // namespace vgaintro::host::window
