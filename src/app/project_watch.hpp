// play DIR --watch: the project plays in a window of its own process, and every time one of its
// files changes it is rebuilt and that window restarted with the new image. A build that fails
// is reported on stderr and the last good build keeps playing.
#pragma once

#include <string>
#include <vector>

namespace vgaintro::app {

// `window_arguments` are the window options of play, passed on to each playing process.
// Returns when the playing window ends by itself (closed, or the intro ran to its end).
int play_watching(const std::string& project, const std::vector<std::string>& window_arguments);

}  // namespace vgaintro::app
