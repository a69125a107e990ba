/*
 * Magnifies bitmap glyphs into one cell-sized coverage mask, rewritten in full for each code, and
 * hands it to paint_cell, which does the colouring and the writing to the sheet.
 */
#include "authoring/console_font.hpp"

namespace vgaintro::authoring {

void render_console_font(const render::TextFont& font, int scale, const CellStyle& style,
                         const std::vector<std::uint8_t>& codes,
                         const std::vector<std::uint16_t>& cell_offsets,
                         std::span<std::uint8_t, 64000> sheet) {
  std::vector<std::uint8_t> mask(static_cast<std::size_t>(style.cell_width * style.cell_height));
  for (std::size_t i = 0; i < codes.size() && i < cell_offsets.size(); ++i) {
    const auto& rows = font.glyphs[codes[i]];
    for (int y = 0; y < style.cell_height; ++y) {
      for (int x = 0; x < style.cell_width; ++x) {
        const int dot_x = x / scale, dot_y = y / scale;
        // The bounds are tested first because a cell may exceed the scaled glyph. Bit 7 is the
        // leftmost dot: at scale 2, x = 5 tests dot 2, mask 0x20.
        const bool set = dot_y < render::kGlyphHeight && dot_x < render::kGlyphWidth &&
                         (rows[static_cast<std::size_t>(dot_y)] & (0x80 >> dot_x)) != 0;
        mask[static_cast<std::size_t>(y * style.cell_width + x)] = set ? 1 : 0;
      }
    }
    // A sheet offset is row * 320 + column: 10280 gives column 40, row 32.
    paint_cell(mask, style, cell_offsets[i] % 320, cell_offsets[i] / 320, sheet);
  }
}

}  // namespace vgaintro::authoring
