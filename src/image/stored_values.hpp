// The stored values of the data block: what an authoring tool writes for every field whose
// value does not depend on the intro's own content.
#pragma once

#include "image/intro_image.hpp"

namespace vgaintro::image {

// Writes the stored values into the data block (and the 11 sheet bytes it shares). Leaves the
// font sheet above them, the picture, the glyph table, the text, the end screen and the path alone.
void write_stored_values(IntroImage& image);

}  // namespace vgaintro::image
