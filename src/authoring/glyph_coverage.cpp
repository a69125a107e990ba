#include "authoring/glyph_coverage.hpp"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace vgaintro::authoring {

namespace {

// How a mode packs a row: pixels of the bitmap per pixel drawn across and down, and the bytes
// a row of `width` bitmap pixels takes at least.
struct Packing {
  int across = 1;
  int down = 1;
  std::size_t row_bytes = 0;
};

std::optional<Packing> packing(const FT_Bitmap& b) {
  const std::size_t w = b.width;
  switch (b.pixel_mode) {
    case FT_PIXEL_MODE_MONO:
      return Packing{1, 1, (w + 7) / 8};
    case FT_PIXEL_MODE_GRAY2:
      return Packing{1, 1, (w + 3) / 4};
    case FT_PIXEL_MODE_GRAY4:
      return Packing{1, 1, (w + 1) / 2};
    case FT_PIXEL_MODE_GRAY:
      return Packing{1, 1, w};
    case FT_PIXEL_MODE_LCD:
      return Packing{3, 1, w};
    case FT_PIXEL_MODE_LCD_V:
      return Packing{1, 3, w};
    case FT_PIXEL_MODE_BGRA:
      return Packing{1, 1, 4 * w};
    default:
      return std::nullopt;
  }
}

// The coverage of bitmap pixel x of a row, 0..255.
int sample(const FT_Bitmap& b, const std::uint8_t* row, std::size_t x) {
  switch (b.pixel_mode) {
    case FT_PIXEL_MODE_MONO:
      return (row[x / 8] >> (7 - x % 8) & 1) * 255;
    case FT_PIXEL_MODE_GRAY2:
      return (row[x / 4] >> (6 - 2 * (x % 4)) & 3) * 85;
    case FT_PIXEL_MODE_GRAY4:
      return (row[x / 2] >> (4 - 4 * (x % 2)) & 15) * 17;
    case FT_PIXEL_MODE_BGRA:
      return row[4 * x + 3];  // premultiplied: alpha is the coverage
    default: {
      // 8-bit grey and subpixel parts, stated with num_grays levels (256 as a rule).
      const int levels = std::clamp(static_cast<int>(b.num_grays), 2, 256);
      return std::min(255, row[x] * 255 / (levels - 1));
    }
  }
}

}  // namespace

GlyphCoverage::GlyphCoverage(const FT_Bitmap& bitmap) {
  const auto pack = packing(bitmap);
  const std::size_t pitch = static_cast<std::size_t>(std::abs(bitmap.pitch));
  if (!pack || bitmap.buffer == nullptr || pitch < pack->row_bytes) return;
  if (bitmap.width / static_cast<unsigned>(pack->across) > kLargestSide ||
      bitmap.rows / static_cast<unsigned>(pack->down) > kLargestSide) {
    oversized_ = true;
    return;
  }
  width_ = static_cast<int>(bitmap.width) / pack->across;
  rows_ = static_cast<int>(bitmap.rows) / pack->down;
  values_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(rows_), 0);
  const std::size_t bitmap_rows = bitmap.rows;
  for (int y = 0; y < rows_; ++y) {
    for (int x = 0; x < width_; ++x) {
      int most = 0;
      for (int k = 0; k < pack->across * pack->down; ++k) {
        const std::size_t bx = static_cast<std::size_t>(x * pack->across + k % pack->across);
        const std::size_t by = static_cast<std::size_t>(y * pack->down + k / pack->across);
        // A negative pitch stores the bottom row first.
        const std::size_t stored = bitmap.pitch < 0 ? bitmap_rows - 1 - by : by;
        most = std::max(most, sample(bitmap, bitmap.buffer + stored * pitch, bx));
      }
      values_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
              static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(most);
    }
  }
}

}  // namespace vgaintro::authoring
