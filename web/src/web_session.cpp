#include "web_session.hpp"

#include <exception>

#include "run/trace_writer.hpp"

namespace vgaintro::web {

namespace {
// A page that queues keys faster than retraces come keeps only this many; a PC keyboard
// controller holds one byte and the BIOS buffer fifteen keys, so nothing real is lost.
constexpr std::size_t kMaxQueuedKeys = 64;
}  // namespace

WebSession::WebSession(image::IntroImage image, run::Engine engine) {
  pc_.attach_host(this);
  presentation_ = std::make_unique<run::Presentation>(
      engine, std::move(image), pc_, [this](const std::string& note) { notes_.push_back(note); });
}

void WebSession::queue_key(std::uint8_t byte) {
  if (live_keys_.size() < kMaxQueuedKeys) live_keys_.push_back(byte);
}

void WebSession::run() {
  if (state_ != RunState::not_started) return;
  state_ = RunState::running;
  try {
    const run::Presentation::Outcome outcome = presentation_->run();
    state_ = outcome.ended ? RunState::ended : RunState::stopped;
    exit_code_ = outcome.exit_code;
  } catch (const std::exception& e) {
    // The x86 engine's faults (the image's code cannot go on), or anything unforeseen: the
    // page says so rather than the run vanishing in the middle of a retrace.
    state_ = RunState::failed;
    failure_ = e.what();
  }
  // A fault ends the trace where it happened, with no last line, as the native player's does.
  if (tracing_ && state_ != RunState::failed) {
    trace_ += state_ == RunState::ended
                  ? run::end_line(pc_, exit_code_, pc_.retrace_waits(), console_)
                  : run::stopped_line(pc_.retrace_waits());
    trace_ += '\n';
  }
}

bool WebSession::retrace_wait_begins(const pc::Pc& pc, std::uint64_t wait_index) {
  if (max_retraces_ && wait_index >= *max_retraces_) return false;
  if (tracing_) {
    trace_ += run::retrace_line(pc, wait_index);
    trace_ += '\n';
  }
  return true;
}

void WebSession::retrace_started(pc::Pc& pc, std::uint64_t wait_index) {
  if (pause_) pause_(wait_index);
  scripted_keys_.deliver(pc, wait_index);
  while (!live_keys_.empty()) {
    const std::uint8_t byte = live_keys_.front();
    live_keys_.pop_front();
    run::deliver_key(pc, byte);
  }
}

// The page never asks a run to stop (it drops the whole core instead); this is only where the
// x86 engine looks up from the guest.
bool WebSession::stop_requested() {
  if (guest_poll_) guest_poll_();
  return false;
}

void WebSession::console_output(std::span<const std::uint8_t> bytes) {
  console_.insert(console_.end(), bytes.begin(), bytes.end());
}

}  // namespace vgaintro::web
