#include "host/recorder.hpp"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>
#include <mutex>
#include <thread>

#include "host/frame_preparer.hpp"
#include "host/frame_queue.hpp"
#include "host/headless_runner.hpp"
#include "io/progress_line.hpp"
#include "pc/host.hpp"
#include "pc/pc.hpp"
#include "pc/video_timing.hpp"
#include "run/scripted_keys.hpp"

namespace vgaintro::host {

namespace {

// Frames waiting for the encoder: enough to ride out its uneven pace, few enough to keep
// memory small at 1600x1200.
constexpr std::size_t kQueuedFrames = 6;
// Progress, the line shown and the caller's, is told every 32 frames: the frames whose number
// has none of these bits.
constexpr std::uint64_t kProgressFrameBits = 0x1F;

std::atomic<int> g_stop_signal{0};

extern "C" void note_stop_signal(int signal_number) { g_stop_signal.store(signal_number); }

// Catches the signals that end a recording for the time of the runs; a run then stops at its
// next frame and the caller removes the partial output before the signal takes effect. Runs on
// several threads at once share one installation: the first installs, the last restores.
class StopSignals {
 public:
  StopSignals() {
    const std::lock_guard lock(mutex_);
    if (active_++ > 0) return;
    g_stop_signal.store(0);
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
      struct sigaction action {};
      action.sa_handler = note_stop_signal;
      sigemptyset(&action.sa_mask);
      ::sigaction(kSignals[i], &action, &previous_[i]);
    }
  }
  ~StopSignals() { release(); }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  [[nodiscard]] static int caught() { return g_stop_signal.load(); }

  // Ends this run's part in the installation and returns the signal caught until then. Read
  // under the lock and after the handlers are restored: a signal from then on reaches the
  // handlers that were there before, and one caught before cannot be cleared by the next
  // recording's installation before it is read.
  int release() {
    const std::lock_guard lock(mutex_);
    if (released_) return g_stop_signal.load();
    released_ = true;
    if (--active_ == 0) {
      for (std::size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &previous_[i], nullptr);
    }
    return g_stop_signal.load();
  }

 private:
  static constexpr std::array<int, 3> kSignals{SIGINT, SIGTERM, SIGHUP};
  static inline std::mutex mutex_;
  static inline int active_ = 0;
  static inline std::array<struct sigaction, 3> previous_{};
  bool released_ = false;
};

double seconds_of(std::uint64_t frames) {
  return static_cast<double>(frames) * static_cast<double>(pc::kFrameRateDenominator) /
         static_cast<double>(pc::kFrameRateNumerator);
}

// The frames recorded, the rate and the time left, from the start: a recording is long work.
class RecordingProgress {
 public:
  RecordingProgress(bool enabled, std::uint64_t expected)
      : line_(enabled, {.delay = std::chrono::seconds(0)}, started_), expected_(expected) {}
  void update(std::uint64_t frames) {
    line_.update([&] {
      const double elapsed =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
      const double rate = elapsed > 0 ? static_cast<double>(frames) / elapsed : 0;
      char text[160];
      int n = std::snprintf(text, sizeof text,
                            "vgaintro: frame %llu, %.1f s of emulated time, %.0f frames/s",
                            static_cast<unsigned long long>(frames), seconds_of(frames), rate);
      if (expected_ > frames && rate > 0 && n > 0 && static_cast<std::size_t>(n) < sizeof text) {
        std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), ", about %.0f s to go",
                      static_cast<double>(expected_ - frames) / rate);
      }
      return std::string(text);
    });
  }

 private:
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  io::ProgressLine line_;
  std::uint64_t expected_;
};

// Writes frames from the queue into the sink on its own thread; the first failure aborts the
// queue and is kept for the caller.
class EncoderThread {
 public:
  EncoderThread(FrameQueue& queue, record::FrameSink& sink)
      : queue_(queue), sink_(sink), thread_([this] { run(); }) {}
  ~EncoderThread() { join(); }
  void join() {
    if (thread_.joinable()) thread_.join();
  }
  [[nodiscard]] std::exception_ptr failure() const { return failure_; }

 private:
  void run() {
    try {
      while (record::RecordedFrame* frame = queue_.pop()) {
        sink_.write(*frame);
        queue_.release(frame);
      }
    } catch (...) {
      failure_ = std::current_exception();
      queue_.abort();
    }
  }
  FrameQueue& queue_;
  record::FrameSink& sink_;
  std::exception_ptr failure_;
  std::thread thread_;
};

class RecorderHost : public pc::Host {
 public:
  RecorderHost(const RecordOptions& options, const record::FrameRequest& request, FrameQueue& queue)
      : options_(options),
        request_(request),
        queue_(queue),
        preparer_(request, options.look),
        keys_(options.keys),
        progress_(options.show_progress, options.expected_frames) {}

  bool retrace_wait_begins(const pc::Pc& pc, std::uint64_t wait_index) override {
    if (options_.max_retraces && wait_index >= *options_.max_retraces) return false;
    return record_frame(pc, wait_index);
  }

  void retrace_started(pc::Pc& pc, std::uint64_t wait_index) override {
    keys_.deliver(pc, wait_index);
  }

  // The presentation prints its closing screen through DOS too; the recording has it as a
  // picture, and leaves the console output unread.
  bool stop_requested() override { return StopSignals::caught() != 0; }

  // Hands over the frame the display shows at `frame`; false when the run must stop (a signal,
  // or the encoder failed).
  bool record_frame(const pc::Pc& pc, std::uint64_t frame, bool held = false) {
    if (StopSignals::caught() != 0) return false;
    if ((frame & kProgressFrameBits) == 0) {
      progress_.update(frame);
      if (options_.frame_progress) options_.frame_progress(frame);
    }
    if (frame % request_.keep_every != 0) return true;
    record::RecordedFrame* buffer = queue_.acquire();
    if (buffer == nullptr) return false;
    if (held) {
      preparer_.prepare_held(pc, frame, *buffer);
    } else {
      preparer_.prepare(pc, frame, *buffer);
    }
    queue_.push(buffer);
    return true;
  }

 private:
  const RecordOptions& options_;
  record::FrameRequest request_;
  FrameQueue& queue_;
  FramePreparer preparer_;
  run::ScriptedKeys keys_;
  RecordingProgress progress_;
};

}  // namespace

RecordResult record_run(image::IntroImage image, const RecordOptions& options,
                        record::FrameSink& sink) {
  StopSignals signals;
  const record::FrameRequest request = sink.request();
  FrameQueue queue(kQueuedFrames);
  RecordResult result;
  {
    EncoderThread encoder(queue, sink);
    // On the way out by an exception the encoder stops at once instead of draining the queue.
    struct AbortOnExit {
      FrameQueue& queue;
      ~AbortOnExit() { queue.abort(); }
    } abort_on_exit{queue};
    pc::Pc pc;
    RecorderHost host(options, request, queue);
    pc.attach_host(&host);
    run::Presentation presentation(options.engine, std::move(image), pc);
    const run::Presentation::Outcome outcome = presentation.run();
    result.ended = outcome.ended;
    result.exit_status = outcome.ended ? outcome.exit_code : kExitRetraceBound;
    std::uint64_t frames = pc.retrace_waits();
    if (result.ended) {
      // The closing screen stays up as the display shows it, its blinking going on.
      for (std::uint64_t k = 0; k < options.closing_frames; ++k, ++frames) {
        if (!host.record_frame(pc, frames, true)) break;
      }
    }
    result.frames = frames;
    queue.close();
    encoder.join();
    if (encoder.failure()) std::rethrow_exception(encoder.failure());
  }
  result.stopped_by_signal = StopSignals::caught();
  if (result.stopped_by_signal != 0) return result;
  // Flushing the encoder's frames in flight and closing the file can take a moment.
  {
    struct FinishingLine {
      bool shown;
      ~FinishingLine() {
        if (shown) std::fputs("\r\033[K", stderr);
      }
    } line{options.show_progress};
    if (line.shown) std::fputs("vgaintro: finishing the file...", stderr);
    sink.finish(result.frames);
  }
  result.finished = true;
  // A signal while the encoder flushed: the file is complete and stays; the caller still ends
  // as the signal asks.
  result.stopped_by_signal = signals.release();
  return result;
}

}  // namespace vgaintro::host
