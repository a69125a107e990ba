// A TrueType or OpenType font rendered into font sheet cells through FreeType, each glyph
// coloured with a vertical gradient over a range of palette colours (so the message can be
// colour-cycled).
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

#include "authoring/glyph_cell.hpp"

namespace vgaintro::authoring {

class FontInputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TrueTypeStyle : CellStyle {
  int pixel_size = 24;  // the font's size in pixels (em height)
};

// Draws character `characters[i]` into the cell at `cell_offsets[i]` of the 320 x 200 sheet.
// Characters the font lacks are left blank (background) in their cell.
void render_truetype(std::span<const std::uint8_t> font_file, const TrueTypeStyle& style,
                     const std::vector<char32_t>& characters,
                     const std::vector<std::uint16_t>& cell_offsets,
                     std::span<std::uint8_t, 64000> sheet);

}  // namespace vgaintro::authoring
