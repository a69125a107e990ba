#include "app/project_build_progress.hpp"

#include <unistd.h>

#include <chrono>
#include <string>

#include "io/progress_line.hpp"

namespace vgaintro::app {

namespace {

// A build of a usual project is over well before this: only a slow one shows the line.
constexpr std::chrono::milliseconds kShownAfter{500};

}  // namespace

authoring::BuiltProject build_project_showing_progress(const std::filesystem::path& project,
                                                       authoring::BuildOptions options) {
  io::ProgressLine line(isatty(STDERR_FILENO) == 1, {.delay = kShownAfter});
  options.progress = [&line](std::string_view step, double done) {
    line.update([&] {
      return "vgaintro: " + std::string(step) + ", " +
             std::to_string(static_cast<int>(done * 100)) + "%";
    });
  };
  // The line is cleared on the way out, by a result or a BuildError, before either is said.
  return authoring::build_project(project, options);
}

}  // namespace vgaintro::app
