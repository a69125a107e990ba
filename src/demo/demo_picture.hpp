// The demo's picture: a night sky over a neon grid, a striped setting sun behind mountains, a
// chrome logo, and a rainbow frame round the band the message runs in.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "demo/demo_path.hpp"

namespace vgaintro::demo {

inline constexpr int kHorizon = 118;

void draw_demo_picture(std::span<std::uint8_t, 64000> pixels, const std::vector<PathPoint>& path);

}  // namespace vgaintro::demo
