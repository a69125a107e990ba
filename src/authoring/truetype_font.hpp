// Fonts drawn through FreeType into font sheet cells, each glyph coloured with a vertical
// gradient over a range of palette colours (so the message can be colour-cycled): scalable
// fonts (TrueType, OpenType) at a size in pixels, and bitmap fonts (BDF, PCF) dot for dot at one
// of their strikes, each dot scaled up to a square.
#pragma once

#include <cstdint>
#include <optional>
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
  int pixel_size = 24;  // a scalable font's size in pixels (em height)
};

// What a font file holds: scalable outlines, or bitmap strikes of fixed sizes.
struct FontKind {
  bool scalable = false;
  // A strike: its size in pixels (as a font names it, "the 13-pixel strike") and the cell that
  // holds each of its glyphs, the widest advance by the line (ascender to descender), in dots.
  struct Strike {
    int size = 0;
    int cell_width = 0;
    int cell_height = 0;
  };
  std::vector<Strike> strikes;
  // The file's characters are looked up by Unicode (else by the font's own codes, which agree
  // with Unicode for ASCII and, in a Latin-1 font, up to 255).
  bool unicode = false;
};
FontKind font_kind(std::span<const std::uint8_t> font_file);

// Characters whose drawn pixels would leave their cell (they are cut at its edge).
struct DrawnGlyphs {
  std::vector<char32_t> clipped;
};

// Draws character `characters[i]` into the cell at `cell_offsets[i]` of the 320 x 200 sheet.
// Characters the font lacks are left blank (background) in their cell.
DrawnGlyphs render_truetype(std::span<const std::uint8_t> font_file, const TrueTypeStyle& style,
                            const std::vector<char32_t>& characters,
                            const std::vector<std::uint16_t>& cell_offsets,
                            std::span<std::uint8_t, 64000> sheet);

// The largest pixel size from 4 to 400 at which none of `characters` leaves its cell of
// `style`'s size; nullopt when even the smallest does not fit.
std::optional<int> largest_fitting_size(std::span<const std::uint8_t> font_file,
                                        const TrueTypeStyle& style,
                                        const std::vector<char32_t>& characters);

// A bitmap font's strike `strike` (an index into font_kind().strikes), each dot drawn as
// `scale` x `scale` pixels; `style`'s cell is the strike's size times `scale`.
DrawnGlyphs render_bitmap_font(std::span<const std::uint8_t> font_file, std::size_t strike,
                               int scale, const CellStyle& style,
                               const std::vector<char32_t>& characters,
                               const std::vector<std::uint16_t>& cell_offsets,
                               std::span<std::uint8_t, 64000> sheet);

}  // namespace vgaintro::authoring
