// The 80 x 25 text screen as the page shows it for reading and copying: for each cell its
// character (code page 437 mapped to Unicode), its foreground and background colours as the
// DAC shows them, and whether it blinks.
#pragma once

#include <array>
#include <cstdint>

#include "pc/pc.hpp"
#include "render/text_mode.hpp"

namespace vgaintro::web {

struct TextCell {
  std::uint32_t code_point = ' ';
  std::uint32_t foreground = 0;  // 0xRRGGBB
  std::uint32_t background = 0;  // 0xRRGGBB
  std::uint32_t blinks = 0;      // attribute bit 7
};

using TextCells = std::array<TextCell, render::kTextColumns * render::kTextRows>;

TextCells text_cells(const pc::Pc& pc);

}  // namespace vgaintro::web
