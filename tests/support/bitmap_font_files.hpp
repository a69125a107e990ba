// Small bitmap fonts written for tests: the same glyphs as BDF (text) and as PCF (binary), each
// glyph a fixed cell of dots given as rows of '#' (set) and '.' (clear).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vgaintro::testing {

struct BitmapFontGlyph {
  char32_t code = 0;
  std::vector<std::string> rows;  // `height` rows of `width` characters
};

struct BitmapFontSpec {
  int width = 0;    // every glyph's cell and advance, in dots
  int ascent = 0;   // dots above the baseline
  int descent = 0;  // dots below it
  std::vector<BitmapFontGlyph> glyphs;
  bool unicode = true;  // else encoded as KOI8-R: found by the font's own codes
  [[nodiscard]] int height() const { return ascent + descent; }
};

// Encoded as ISO 10646 (Unicode) unless `unicode` is false, so characters are found by
// their code points.
std::string bdf_font(const BitmapFontSpec& spec);
std::vector<std::uint8_t> pcf_font(const BitmapFontSpec& spec);

}  // namespace vgaintro::testing
