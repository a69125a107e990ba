// Split-screen transitions: the picture rises into view or drops away through the CRTC's line
// compare, while no pixel moves.
#pragma once

#include <cstdint>

#include "program/program.hpp"

namespace vgaintro::transitions {

// Shows video memory that nothing writes above the split: colour 0 throughout.
inline constexpr std::uint16_t kBlankStartAddress = 0x7FFF;

void rise_picture(Program& program);
void drop_picture(Program& program);

// wait_retrace, then the line compare; the adapter takes the low nine bits of `line`.
void set_split_line(Program& program, std::uint16_t line);

}  // namespace vgaintro::transitions
