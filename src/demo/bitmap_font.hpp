// The demo's own bitmap font: bold capitals, digits and punctuation designed on a 7 x 7 grid,
// and a rasteriser that scales a design up with rounded diagonals.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vgaintro::demo {

inline constexpr int kDesignSize = 7;

// Rows of a design, '#' set; nullopt for a character the font lacks.
using GlyphDesign = std::array<std::string_view, kDesignSize>;
std::optional<GlyphDesign> glyph_design(char c);

// The characters the font draws, in the order of their cells on the sheet; the first is the
// space, so that the sheet's top-left cell is blank.
inline constexpr std::string_view kFontCharacters =
    " ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,!?-:'()\"/+=;*#<>%";

// A square coverage mask of kDesignSize * scale pixels a side, row-major.
struct GlyphMask {
  int size = 0;
  std::vector<std::uint8_t> set;
  [[nodiscard]] bool at(int x, int y) const {
    return x >= 0 && y >= 0 && x < size && y < size && set[y * size + x] != 0;
  }
};

// Each design square becomes scale x scale pixels. Staircase steps are filled with a triangle
// and outer corners trimmed, so diagonals look drawn rather than stepped.
GlyphMask rasterise(const GlyphDesign& design, int scale);

}  // namespace vgaintro::demo
