// The demo's scrolling message: glyph codes and the commands that change its speed and play
// with the picture's colours.
#pragma once

#include <cstdint>
#include <vector>

namespace vgaintro::demo {

// The message, ending in CMD_RESTART.
std::vector<std::uint8_t> demo_text();

}  // namespace vgaintro::demo
