// Step 7 of a frame: the visible strip goes to the screen, column j of row r at the path point
// column_offset[j] moved by the rows' running row_step sum.
#pragma once

#include <cstdint>
#include <span>

#include "image/intro_image.hpp"
#include "pc/pc.hpp"
#include "scroller/strip_geometry.hpp"

namespace vgaintro::scroller {

// Rows in increasing order, columns in increasing order within a row, so the byte written last
// to a screen place stays; every offset wraps inside the 64 KB window, with no clipping. The
// lines from the highest point written to the lowest are marked written (all of the window
// where a row wraps past its end).
void blit_path(const image::IntroImage& image, const StripGeometry& strip,
               pc::Pc::MarkedFrameBuffer frame_buffer);

}  // namespace vgaintro::scroller
