#include "scroller/glyph_draw.hpp"

#include <cstring>

#include "image/fields.hpp"

namespace vgaintro::scroller {

namespace {

// The sheet is one run of bytes with rows of 320, addressed from the sheet's start with no
// wrap: a rectangle past the right edge takes its columns from the next rows, and one past the
// sheet's end goes on into the data block that follows, as in the executable form. The farthest
// byte any glyph_offset reaches with a strip that fits scroll_buffer (at most 50 rows, a row of
// at most 32,000 columns) still lies inside the image.
constexpr std::uint32_t kFarthestGlyphByte = fields::font_sheet.offset() + 0xFFFF +
                                             (kMaxStripRows - 1) * kSheetRowLength +
                                             kScrollBufferSize;
static_assert(kFarthestGlyphByte <= image::kImageSize);

}  // namespace

void draw_glyph(image::IntroImage& image, const StripGeometry& strip, std::uint8_t code) {
  fields::scroll_phase.set(image, 0);
  const std::uint8_t* sheet =
      image.bytes().data() + fields::font_sheet.offset() + fields::glyph_offset.get(image, code);
  std::uint8_t* margin = fields::scroll_buffer.span(image).data() + strip.path_width;
  for (std::uint32_t r = 0; r < strip.rows; ++r) {
    // A rectangle far past the sheet can reach into scroll_buffer itself: move, not copy.
    std::memmove(margin + strip.row_start(r), sheet + r * kSheetRowLength, strip.glyph_width);
  }
}

}  // namespace vgaintro::scroller
