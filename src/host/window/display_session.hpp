// Opening a desktop display for the window: the video driver choice and the X error filter.
#pragma once

#include <string>

namespace vgaintro::host::window {

// True when the environment variable is set and not empty.
bool has_environment(const char* name);

// Opens a video driver that puts a window on a screen; on failure `reason` says why.
bool open_display(std::string& reason);

}  // namespace vgaintro::host::window
