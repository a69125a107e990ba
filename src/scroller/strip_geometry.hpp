// The shape of the strip in scroll_buffer: visible columns, the hidden margin one glyph wide, and
// the rows actually kept, which never reach past the buffer whatever the settings say.
#pragma once

#include <cstdint>

#include "image/intro_image.hpp"

namespace vgaintro::scroller {

inline constexpr std::uint32_t kScrollBufferSize = 32'000;
inline constexpr std::uint32_t kMaxStripRows = 50;     // one row_step entry per row
inline constexpr std::uint32_t kMaxPathWidth = 8'001;  // the room for column_offset
inline constexpr std::uint32_t kSheetRowLength = 320;

struct StripGeometry {
  std::uint32_t path_width = 0;   // visible columns, one per path point
  std::uint32_t glyph_width = 0;  // columns of the hidden margin
  std::uint32_t rows = 0;
  std::uint32_t row_length = 0;  // path_width + glyph_width
  std::uint32_t used = 0;        // bytes of scroll_buffer the strip occupies

  [[nodiscard]] std::uint32_t row_start(std::uint32_t row) const { return row * row_length; }
};

// Settings within their limits give the strip exactly as stored. Beyond them: glyph_height is
// held to 50 rows and path_width to 8,001 columns, and a strip whose rows would run past
// scroll_buffer keeps only the whole rows that fit (none when one row is longer than the buffer).
StripGeometry strip_geometry(const image::IntroImage& image);

}  // namespace vgaintro::scroller
