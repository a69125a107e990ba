// One glyph cell of the font sheet painted from a coverage mask: glyph pixels take the row's
// colour of a vertical gradient, the rest the background, with an optional outline round it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vgaintro::authoring {

struct CellStyle {
  int cell_width = 32;              // glyph_width
  int cell_height = 31;             // glyph_height
  std::uint8_t first_colour = 192;  // the gradient: top row takes first, bottom row the last
  int colour_count = 16;
  std::uint8_t background = 0;  // colour of a cell's uncovered pixels
  std::uint8_t outline = 0;     // drawn round each glyph when has_outline
  bool has_outline = false;
};

// `mask` holds cell_width x cell_height entries, non-zero where the glyph is. Pixels of the
// cell that fall outside the 320 x 200 sheet are left out.
void paint_cell(const std::vector<std::uint8_t>& mask, const CellStyle& style, int cell_x,
                int cell_y, std::span<std::uint8_t, 64000> sheet);

}  // namespace vgaintro::authoring
