// The recording host: runs an intro headless (emulated time, a key script, the retrace bound,
// exactly as the headless player) and hands the frame of every retrace to a recording format.
// The emulation prepares frames into a small bounded queue on its own thread while the caller's
// sink encodes them on another, so a recording costs about the encoder's time. After the
// presentation ends its closing screen is held for a given number of frames.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "image/intro_image.hpp"
#include "record/frame_sink.hpp"
#include "render/look.hpp"
#include "run/key_script.hpp"
#include "run/presentation.hpp"

namespace vgaintro::host {

struct RecordOptions {
  run::Engine engine = run::Engine::native;
  std::vector<run::KeyEvent> keys;
  std::uint64_t closing_frames = 0;  // how long the closing screen is held
  std::optional<std::uint64_t> max_retraces;
  bool show_progress = false;         // a progress line on stderr
  std::uint64_t expected_frames = 0;  // for the progress line's ETA; 0 when unknown
  // Told the frames recorded so far, every few dozen frames, on the calling thread: for a
  // caller's own line of progress.
  std::function<void(std::uint64_t frames)> frame_progress = {};
  render::Look look = render::Look::plain;  // of frames in full colour
};

struct RecordResult {
  int exit_status = 0;  // the presentation's exit code; 3 when the retrace bound stopped it
  bool ended = false;
  std::uint64_t frames = 0;   // retraces in the recording, closing screen included
  int stopped_by_signal = 0;  // SIGINT, SIGTERM or SIGHUP arrived
  bool finished = false;      // the sink was finished (a signal came only while it flushed)
};

// Records a run into `sink` and finishes it, unless a signal stopped the run first (the caller
// then drops the sink, which removes what it wrote, and ends as the signal asks). Throws
// std::runtime_error when the sink fails.
RecordResult record_run(image::IntroImage image, const RecordOptions& options,
                        record::FrameSink& sink);

}  // namespace vgaintro::host
