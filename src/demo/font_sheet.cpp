/*
 * Rasterises each character's design, shades it and writes it into its cell of the sheet, and
 * builds the table that finds the cell again by byte value. Both walk kFontCharacters in the same
 * order and place cells with cell_offset, so drawing and lookup agree.
 */
#include "demo/font_sheet.hpp"

#include <cctype>

#include "demo/bitmap_font.hpp"
#include "demo/demo_colours.hpp"

namespace vgaintro::demo {

namespace {

// The letter sits at (2, 1) in its cell and is 28 pixels square; its drop shadow reaches
// column 31 and row 30. At speed 1 column 31 never shows, so nothing but shadow goes there.
constexpr int kScale = 4;
constexpr int kLeft = 2;
constexpr int kTop = 1;
constexpr int kShadowShift = 2;

std::uint8_t band_colour(int row) {
  return colours::kBand.at(row * colours::kBand.count / kCellHeight);
}

void draw_cell(std::span<std::uint8_t, 64000> sheet, int cell, const GlyphMask& mask) {
  const int base = cell_offset(cell);
  for (int y = 0; y < kCellHeight; ++y) {
    for (int x = 0; x < kCellWidth; ++x) {
      const int mx = x - kLeft;
      const int my = y - kTop;
      std::uint8_t c = band_colour(y);
      // The letter is tested before its shadow, so the shadow only fills pixels the letter leaves
      // free. mask.at is also asked about positions outside the glyph, as mx starts at -2.
      if (mask.at(mx, my)) {
        if (!mask.at(mx - 1, my) || !mask.at(mx, my - 1)) {
          c = colours::kFontHighlight;
        } else if (!mask.at(mx + 1, my) || !mask.at(mx, my + 1)) {
          c = colours::kFontEdge;
        } else {
          c = colours::kFontBody.at(my * colours::kFontBody.count / mask.size);
        }
      } else if (mask.at(mx - kShadowShift, my - kShadowShift)) {
        c = colours::kFontShadow;
      }
      sheet[base + y * kSheetWidth + x] = c;
    }
  }
}

}  // namespace

std::uint16_t cell_offset(int cell) {
  const int column = cell % kSheetColumns;
  const int row = cell / kSheetColumns;
  // Cell 13 is column 3 of row 1: 31 * 320 + 3 * 32 = 10,016. Six rows of cells fit into the
  // sheet's 200 lines, so cells 0 to 59 are the usable range.
  return static_cast<std::uint16_t>(row * kCellHeight * kSheetWidth + column * kCellWidth);
}

void draw_font_sheet(std::span<std::uint8_t, 64000> sheet) {
  for (std::size_t cell = 0; cell < kFontCharacters.size(); ++cell) {
    const auto design = glyph_design(kFontCharacters[cell]);
    if (design) draw_cell(sheet, static_cast<int>(cell), rasterise(*design, kScale));
  }
}

std::array<std::uint16_t, 256> font_glyph_offsets() {
  // Codes that the loop does not reach keep offset 0 from this initialisation.
  std::array<std::uint16_t, 256> offsets{};
  for (std::size_t cell = 0; cell < kFontCharacters.size(); ++cell) {
    const auto code = static_cast<unsigned char>(kFontCharacters[cell]);
    offsets[code] = cell_offset(static_cast<int>(cell));
    offsets[static_cast<unsigned char>(std::tolower(code))] = offsets[code];
  }
  return offsets;
}

}  // namespace vgaintro::demo
