// play DIR --watch: the project plays in a window of its own process, and every time one of its
// files changes it is rebuilt and the new image handed to that process, which plays it in the
// same window from the retrace it had reached. A process that does not take it (ended, stuck in
// the intro's code) is replaced by a new one started at that retrace. A build that fails is
// reported on stderr and the last good build keeps playing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "authoring/project_builder.hpp"

namespace vgaintro::app {

// `window_arguments` are the window options of play, passed on to each playing process; the
// first starts at retrace `start_at`. Every build, the first and each rebuild, is made with
// `build`. Returns when the playing window ends by itself (closed, or the intro ran to its end).
int play_watching(const std::string& project, const authoring::BuildOptions& build,
                  const std::vector<std::string>& window_arguments, std::uint64_t start_at);

// What a playing process learns from the watcher that started it, through its environment:
// the project's name for the window's title, where to say the retrace it reached, and where the
// rebuilt images come from (see watch_channel.hpp).
struct WatchedPlayer {
  std::string project;  // the project folder; empty: not started by a watcher
  int report_fd = -1;
  int control_fd = -1;
};
WatchedPlayer watched_player();
// Tells the watcher the last retrace wait the run began, when there is one to tell.
void report_retrace_reached(const WatchedPlayer& player, std::uint64_t retrace);

}  // namespace vgaintro::app
