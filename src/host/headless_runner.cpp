/*
 * Plays an intro to its end or to a retrace limit, with a host object answering the machine's
 * callbacks. run_headless() builds the trace, the machine and the host, and attaches the host
 * before the run starts. During the run the host enforces the limit, writes the trace and the
 * requested snapshot as a retrace wait begins, delivers scripted keys when the retrace starts, and
 * collects console output. The collected bytes go into the trace's closing record if the
 * presentation ended by itself.
 */
#include "host/headless_runner.hpp"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "host/snapshot.hpp"
#include "io/progress_line.hpp"
#include "io/stream_output.hpp"
#include "pc/host.hpp"
#include "pc/pc.hpp"
#include "pc/video_timing.hpp"
#include "run/scripted_keys.hpp"
#include "run/trace_writer.hpp"

namespace vgaintro::host {

namespace {

// A long run's retrace and emulated time, once it has taken a second.
class RunProgress {
 public:
  explicit RunProgress(bool enabled) : line_(enabled) {}
  void update(std::uint64_t retraces) {
    // Lets one retrace in 1024 through (0, 1024, 2048 and so on), so the other calls cost only
    // this test.
    if ((retraces & 0x3FF) != 0) return;
    line_.update([retraces] {
      const double seconds = static_cast<double>(retraces) *
                             static_cast<double>(pc::kFrameRateDenominator) /
                             static_cast<double>(pc::kFrameRateNumerator);
      char text[96];
      std::snprintf(text, sizeof text, "vgaintro: retrace %llu (%.1f s of emulated time)",
                    static_cast<unsigned long long>(retraces), seconds);
      return std::string(text);
    });
  }

 private:
  io::ProgressLine line_;
};

// Holds the options by reference and the trace by plain pointer, so both must outlive it; a null
// trace means none was asked for.
class HeadlessHost : public pc::Host {
 public:
  HeadlessHost(const HeadlessOptions& options, run::TraceWriter* trace)
      : options_(options),
        trace_(trace),
        // A trace on standard output takes it over; the presentation's bytes are then only in
        // the trace's closing line (stdout_hex).
        presentation_output_(
            trace != nullptr && trace->to_standard_output() ? nullptr : options.standard_output),
        progress_(options.show_progress),
        keys_(options.keys) {}

  bool retrace_wait_begins(const pc::Pc& pc, std::uint64_t wait_index) override {
    // Checked before anything is recorded: with a limit of 100, wait 99 is traced but wait 100
    // returns false at once, so a snapshot asked for at 100 is not written.
    if (options_.max_retraces && wait_index >= *options_.max_retraces) return false;
    if (trace_ != nullptr) trace_->retrace(pc, wait_index);
    if (options_.snapshot_at && *options_.snapshot_at == wait_index) {
      // snapshot_dir must be set whenever snapshot_at or snapshot_at_end is; it is dereferenced
      // without a check.
      write_snapshot(pc, *options_.snapshot_dir);
      snapshot_written_ = true;
    }
    progress_.update(wait_index);
    return true;
  }

  void retrace_started(pc::Pc& pc, std::uint64_t wait_index) override {
    keys_.deliver(pc, wait_index);
  }

  void console_output(std::span<const std::uint8_t> bytes) override {
    // Kept even when nothing is passed on, because the trace's end record takes the whole output.
    stdout_bytes_.insert(stdout_bytes_.end(), bytes.begin(), bytes.end());
    // Checked and flushed at once: output that was lost ends the run (io::WriteError).
    if (!bytes.empty() && presentation_output_ != nullptr) {
      io::write_stream(presentation_output_, "standard output", bytes);
    }
  }

  [[nodiscard]] const std::vector<std::uint8_t>& stdout_bytes() const { return stdout_bytes_; }
  [[nodiscard]] bool snapshot_written() const { return snapshot_written_; }

 private:
  const HeadlessOptions& options_;
  run::TraceWriter* trace_;
  std::FILE* presentation_output_;
  RunProgress progress_;
  run::ScriptedKeys keys_;
  std::vector<std::uint8_t> stdout_bytes_;
  bool snapshot_written_ = false;
};

}  // namespace

HeadlessResult run_headless(image::IntroImage image, const HeadlessOptions& options) {
  std::unique_ptr<run::TraceWriter> trace_file;
  if (options.trace) trace_file = std::make_unique<run::TraceWriter>(*options.trace);
  pc::Pc pc;
  HeadlessHost host(options, trace_file.get());
  pc.attach_host(&host);
  run::Presentation presentation(options.engine, std::move(image), pc);

  HeadlessResult result;
  const run::Presentation::Outcome outcome = presentation.run();
  result.ended = outcome.ended;
  // A presentation may itself exit with 3, so `ended` is what tells the two cases apart.
  result.exit_status = outcome.ended ? outcome.exit_code : kExitRetraceBound;
  result.retraces = pc.retrace_waits();
  if (trace_file && result.ended) {
    trace_file->end(pc, result.exit_status, result.retraces, host.stdout_bytes());
  } else if (trace_file) {
    trace_file->stopped(result.retraces);
  }
  io::flush_stream(options.standard_output, "standard output");
  // However the run ended (the presentation's exit or the retrace bound).
  if (options.snapshot_at_end) write_snapshot(pc, *options.snapshot_dir);
  // Comes last, so that the trace is closed and a snapshot at the end is written before the
  // missing one is reported.
  if (options.snapshot_at && !host.snapshot_written()) {
    throw std::runtime_error("retrace " + std::to_string(*options.snapshot_at) +
                             " was never reached (the run made " + std::to_string(result.retraces) +
                             " retrace waits); no snapshot was written to '" +
                             options.snapshot_dir->string() + "'");
  }
  return result;
}

}  // namespace vgaintro::host
