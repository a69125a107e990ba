// A path drawn as a one-pixel-wide line in a PNG: traced from its left end, one point per pixel.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "authoring/path_shapes.hpp"

namespace vgaintro::authoring {

// `drawn` holds 320 x 200 flags, row-major: true where the line is. The trace starts at the
// leftmost drawn pixel (the topmost of those) and steps to a neighbouring drawn pixel not yet
// visited, straight neighbours before diagonal ones, until there is none. Nullopt when nothing
// is drawn.
std::optional<std::vector<ScreenPoint>> trace_path_mask(const std::vector<bool>& drawn);

}  // namespace vgaintro::authoring
