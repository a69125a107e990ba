// A glyph bitmap that FreeType hands back, read as coverage 0..255 per pixel whatever its pixel
// mode: 1-bit (bitmap fonts and embedded strikes), 2-, 4- and 8-bit grey, subpixel rows or
// columns, and premultiplied colour.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <vector>

namespace vgaintro::authoring {

class GlyphCoverage {
 public:
  // A bitmap whose mode is unknown, or whose pitch is too short for its width, reads as empty;
  // so does one wider or taller than kLargestSide, which is oversized() instead: no cell holds
  // it, and unpacking it would only spend memory.
  explicit GlyphCoverage(const FT_Bitmap& bitmap);

  static constexpr int kLargestSide = 1024;
  [[nodiscard]] bool oversized() const { return oversized_; }

  [[nodiscard]] int width() const { return width_; }
  [[nodiscard]] int rows() const { return rows_; }
  // Coverage of pixel (x, y) counted from the top-left; subpixel bitmaps give the strongest of
  // a pixel's three parts.
  [[nodiscard]] std::uint8_t at(int x, int y) const {
    return values_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                   static_cast<std::size_t>(x)];
  }

 private:
  int width_ = 0;
  int rows_ = 0;
  bool oversized_ = false;
  std::vector<std::uint8_t> values_;
};

}  // namespace vgaintro::authoring
