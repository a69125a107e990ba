#include "host/window/realtime_host.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>

#include "io/atomic_file.hpp"
#include "io/stream_output.hpp"
#include "pc/video_timing.hpp"

namespace vgaintro::host::window {

namespace {

// After a stall this long (a suspended machine, a debugger) the intro carries on from now at
// its normal rate instead of racing through the frames it missed.
constexpr std::chrono::milliseconds kResyncAfter{250};
// Four hours of retraces; a longer run keeps only its start in the log.
constexpr std::size_t kMaxLogSamples = 1'000'000;

void sleep_until(RealtimeHost::Clock::time_point when) {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch());
  timespec ts{};
  ts.tv_sec = static_cast<std::time_t>(ns.count() / 1'000'000'000);
  ts.tv_nsec = static_cast<long>(ns.count() % 1'000'000'000);
  // steady_clock is CLOCK_MONOTONIC; an absolute deadline does not drift with wake-up jitter.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

}  // namespace

RealtimeHost::RealtimeHost(RetraceListener& listener, std::FILE* console)
    : listener_(listener),
      console_(console),
      origin_(Clock::now()),
      start_(origin_),
      fast_forward_line_(isatty(STDERR_FILENO) == 1, origin_) {}

void RealtimeHost::keep_pacing_log(bool keep) {
  keep_log_ = keep;
  if (keep) log_.reserve(8192);
}

bool RealtimeHost::retrace_wait_begins(const pc::Pc&, std::uint64_t wait_index) {
  reached_ = wait_index;
  // The window hears of a signal at each retrace it is shown; before it is shown, while the
  // run hurries to --start-at's retrace, the run itself stops here.
  if (fast_forwarding_ && listener_.stop_requested()) return false;
  return !abandoned_;
}

void RealtimeHost::end_fast_forward(std::uint64_t dot) {
  fast_forwarding_ = false;
  if (fast_forward_to_ == 0) return;
  const auto now = Clock::now();
  start_ = now - std::chrono::nanoseconds(dot_to_nanoseconds(dot));
  fast_forward_line_.clear();
}

void RealtimeHost::show_fast_forward_progress(std::uint64_t wait_index) {
  constexpr std::uint64_t kCheckEvery = 1024;
  if (wait_index % kCheckEvery != 0) return;
  listener_.retraces_pass_unseen();
  fast_forward_line_.update([&] {
    return "vgaintro: fast-forwarding to retrace " + std::to_string(fast_forward_to_) + ": " +
           std::to_string(wait_index);
  });
}

bool RealtimeHost::sleep_until_due(std::uint64_t dot) {
  auto due = start_ + std::chrono::nanoseconds(dot_to_nanoseconds(dot));
  auto now = Clock::now();
  if (now - due > kResyncAfter) {
    start_ += now - due;
    due = now;
  }
  if (due > now) {
    sleep_until(due);
    now = Clock::now();
  }
  if (keep_log_ && log_.size() < kMaxLogSamples) {
    log_.push_back(PacingSample{dot / pc::kDotsPerFrame,
                                std::chrono::nanoseconds(due - origin_).count(),
                                std::chrono::nanoseconds(now - origin_).count()});
  }
  return now > start_ + std::chrono::nanoseconds(dot_to_nanoseconds(dot + pc::kDotsPerFrame));
}

void RealtimeHost::retrace_started(pc::Pc& pc, std::uint64_t wait_index) {
  if (fast_forwarding_) {
    if (wait_index < fast_forward_to_) {
      show_fast_forward_progress(wait_index);
      return;
    }
    end_fast_forward(pc.dot_clock());
  }
  const bool behind = sleep_until_due(pc.dot_clock());
  listener_.retrace_due(pc, behind);
}

void RealtimeHost::console_output(std::span<const std::uint8_t> bytes) {
  console_bytes_.insert(console_bytes_.end(), bytes.begin(), bytes.end());
  if (console_ != nullptr) {
    try {
      io::write_stream(console_, "standard output", bytes);
    } catch (const io::WriteError& e) {
      // Reported by the window when the run is over; the picture plays on meanwhile.
      console_fault_ = e.what();
      console_ = nullptr;
    }
  }
}

}  // namespace vgaintro::host::window
