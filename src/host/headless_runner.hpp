// The headless player: runs an intro as fast as the machine allows on emulated time alone,
// with keys from a script, an optional trace and an optional snapshot. Same image and same
// keys give byte-identical output.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

#include "image/intro_image.hpp"
#include "run/key_script.hpp"
#include "run/presentation.hpp"

namespace vgaintro::host {

struct HeadlessOptions {
  run::Engine engine = run::Engine::native;
  std::vector<run::KeyEvent> keys;
  std::optional<std::uint64_t> max_retraces;
  // "-": the trace goes to standard output, and the presentation's own bytes do not.
  std::optional<std::filesystem::path> trace;
  std::optional<std::uint64_t> snapshot_at;
  bool snapshot_at_end = false;  // a snapshot when the run ends, into snapshot_dir
  std::optional<std::filesystem::path> snapshot_dir;
  std::FILE* standard_output = stdout;  // receives the presentation's own output
  bool show_progress = false;           // a progress line on stderr for long runs
};

struct HeadlessResult {
  int exit_status = 0;  // the presentation's exit code; 3 when the retrace bound stopped it
  bool ended = false;
  std::uint64_t retraces = 0;
};

// Exit status of a run that the retrace bound gave up.
inline constexpr int kExitRetraceBound = 3;

// Throws std::runtime_error (with a message naming the file) when the trace, a snapshot or
// standard output cannot be written; a trace write error ends the run at once.
HeadlessResult run_headless(image::IntroImage image, const HeadlessOptions& options);

}  // namespace vgaintro::host
