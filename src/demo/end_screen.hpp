// The demo's closing text screen: 80 x 25 cells of CP437 characters and colour attributes.
#pragma once

#include <array>
#include <cstdint>

namespace vgaintro::demo {

inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;
// The rows left blank for the cursor that the cursor string brings to row 23.
inline constexpr int kFirstCursorRow = 23;

std::array<std::uint8_t, kTextColumns * kTextRows * 2> demo_end_screen();

}  // namespace vgaintro::demo
