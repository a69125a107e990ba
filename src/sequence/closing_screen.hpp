// The closing text screen: end_screen copied to the text screen byte by byte.
#pragma once

#include <cstddef>

#include "program/program.hpp"

namespace vgaintro::sequence {

// The most that is copied: one 80x25 screen, the size of end_screen. A longer stored length
// would read the fields after end_screen onto the hidden pages of the text memory; it is
// clamped instead.
inline constexpr std::size_t kMaxEndScreenBytes = 4000;

void copy_end_screen(Program& program);

}  // namespace vgaintro::sequence
