// Step 3 of a frame: the glyph of one code goes from the font sheet into the hidden margin at
// the right end of every strip row.
#pragma once

#include <cstdint>

#include "image/intro_image.hpp"
#include "scroller/strip_geometry.hpp"

namespace vgaintro::scroller {

// Sets scroll_phase to 0 and fills the margin with the glyph's rectangle.
void draw_glyph(image::IntroImage& image, const StripGeometry& strip, std::uint8_t code);

}  // namespace vgaintro::scroller
