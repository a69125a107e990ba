// The host of the emulation thread in the window player: at every retrace it sleeps until the
// retrace is due on the wall clock, hands the finished frame to the window and gives the
// keyboard controller the bytes of the keys pressed meanwhile.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "host/window/display_frame.hpp"
#include "pc/host.hpp"

namespace vgaintro::host::window {

// Nanoseconds from power-on to the dot: 10^9 / 25,175,000 = 40,000 / 1,007 ns per dot, kept
// exact so that deadlines never drift.
constexpr std::uint64_t dot_to_nanoseconds(std::uint64_t dot) {
  return dot / 1007 * 40000 + dot % 1007 * 40000 / 1007;
}

// Keyboard bytes from the window to the emulation thread.
class KeyQueue {
 public:
  void push(const std::vector<std::uint8_t>& bytes) {
    std::lock_guard lock(mutex_);
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  }
  void drain_into(std::vector<std::uint8_t>& out) {
    std::lock_guard lock(mutex_);
    out.swap(bytes_);
    bytes_.clear();
  }

 private:
  std::mutex mutex_;
  std::vector<std::uint8_t> bytes_;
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
  RealtimeHost(FrameExchange& frames, KeyQueue& keys, std::FILE* console);

  // When the next retrace is due: the window looks for a new frame then. The emulation thread
  // never calls into the window's toolkit, so the two share only the hand-off.
  [[nodiscard]] Clock::time_point next_retrace_due() const {
    return Clock::time_point(Clock::duration(next_due_.load(std::memory_order_relaxed)));
  }
  // The presentation has ended and its closing screen is in the hand-off.
  [[nodiscard]] bool finished() const { return finished_.load(); }

  // The window was closed: the next retrace wait gives the run up.
  void abandon() { abandoned_.store(true); }
  void keep_pacing_log(bool keep);
  [[nodiscard]] const std::vector<PacingSample>& pacing_log() const { return log_; }

  bool retrace_wait_begins(const pc::Pc& pc, std::uint64_t wait_index) override;
  void retrace_started(pc::Pc& pc, std::uint64_t wait_index) override;
  void console_output(std::span<const std::uint8_t> bytes) override;
  void program_ended(int exit_code) override { exit_code_ = exit_code; }

  // After the run: the final state goes to the window as the closing screen.
  void publish_closing_screen(const pc::Pc& pc);
  [[nodiscard]] int exit_code() const { return exit_code_; }
  [[nodiscard]] const std::vector<std::uint8_t>& console_bytes() const { return console_bytes_; }
  // Why the presentation's output could not be written to the console; empty when it could.
  // Read after the emulation thread has ended.
  [[nodiscard]] const std::string& console_fault() const { return console_fault_; }

 private:
  void sleep_until_due(std::uint64_t dot);

  FrameExchange& frames_;
  KeyQueue& keys_;
  std::FILE* console_;
  std::atomic<bool> abandoned_{false};
  std::atomic<bool> finished_{false};
  std::atomic<Clock::rep> next_due_{0};
  Clock::time_point origin_;     // the run's start, for the log
  Clock::time_point start_;      // power-on as the deadlines count it
  DisplayFrame last_published_;  // a frame that shows nothing new is not handed over
  bool published_ = false;
  std::vector<std::uint8_t> key_bytes_;
  std::vector<std::uint8_t> console_bytes_;
  std::string console_fault_;
  bool keep_log_ = false;
  std::vector<PacingSample> log_;
  int exit_code_ = 0;
};

}  // namespace vgaintro::host::window
