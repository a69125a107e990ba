/*
 * Works out the strip's shape afresh on each call from the image's settings.
 */
#include "scroller/strip_geometry.hpp"

#include <algorithm>

#include "image/fields.hpp"

namespace vgaintro::scroller {

StripGeometry strip_geometry(const image::IntroImage& image) {
  StripGeometry g;
  g.path_width = std::min<std::uint32_t>(fields::path_width.get(image), kMaxPathWidth);
  g.glyph_width = fields::glyph_width.get(image);
  g.row_length = g.path_width + g.glyph_width;
  g.rows = std::min<std::uint32_t>(fields::glyph_height.get(image), kMaxStripRows);
  // A zero row_length would divide by zero. At 1,000 bytes a row, 40 rows become 32.
  if (g.row_length != 0) g.rows = std::min(g.rows, kScrollBufferSize / g.row_length);
  g.used = g.rows * g.row_length;
  return g;
}

}  // namespace vgaintro::scroller
