/*
 * Colours one cell of the sheet pixel by pixel: glyph first, then outline, then background, so an
 * outline never covers the glyph.
 */
#include "authoring/glyph_cell.hpp"

#include <algorithm>

namespace vgaintro::authoring {

void paint_cell(const std::vector<std::uint8_t>& mask, const CellStyle& style, int cell_x,
                int cell_y, std::span<std::uint8_t, 64000> sheet) {
  constexpr int kSheetWidth = 320;
  constexpr int kSheetHeight = 200;
  // Neighbours beyond the cell count as empty, which lets the outline test run at the edges
  // without reading outside the mask.
  const auto at = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < style.cell_width && y < style.cell_height &&
           mask[static_cast<std::size_t>(y * style.cell_width + x)] != 0;
  };
  for (int y = 0; y < style.cell_height; ++y) {
    // Integer division spreads the colours over the rows: with 31 rows and 16 colours from 192,
    // row 0 gets 192, row 2 gets 193 and row 30 gets 207.
    const auto shade = static_cast<std::uint8_t>(
        style.first_colour + (y * style.colour_count) / std::max(1, style.cell_height));
    for (int x = 0; x < style.cell_width; ++x) {
      const int sx = cell_x + x, sy = cell_y + y;
      if (sx >= kSheetWidth || sy >= kSheetHeight) continue;
      std::uint8_t colour = style.background;
      if (at(x, y)) {
        colour = shade;
      } else if (style.has_outline &&
                 (at(x - 1, y) || at(x + 1, y) || at(x, y - 1) || at(x, y + 1))) {
        colour = style.outline;
      }
      sheet[static_cast<std::size_t>(sy * kSheetWidth + sx)] = colour;
    }
  }
}

}  // namespace vgaintro::authoring
