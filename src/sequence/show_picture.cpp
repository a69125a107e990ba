/*
 * Uploads the palette before the pixels, so the picture appears in its own colours.
 */
#include "sequence/show_picture.hpp"

#include "transitions/picture_routines.hpp"

namespace vgaintro::sequence {

void show_picture(Program& program) {
  transitions::upload_picture_palette(program);
  transitions::copy_picture_pixels(program);  // no retrace wait
}

}  // namespace vgaintro::sequence
