/*
 * Puts the image's picture on the emulated display: the palette goes to the DAC by its address in
 * program memory, the pixels go directly into the frame buffer.
 */
#include "transitions/picture_routines.hpp"

#include <algorithm>

#include "image/fields.hpp"
#include "machine/display_services.hpp"

namespace vgaintro::transitions {

void upload_picture_palette(Program& program) {
  machine::write_dac_block(program.pc, 0, 256, Program::address_of(fields::picture_palette));
}

void copy_picture_pixels(Program& program) {
  const auto pixels = fields::picture_pixels.span(program.image);
  std::copy(pixels.begin(), pixels.end(), machine::frame_buffer(program.pc).begin());
}

void copy_picture_after_retrace(Program& program) {
  // Waiting first makes the copy begin at a retrace.
  machine::wait_retrace(program.pc);
  copy_picture_pixels(program);
}

}  // namespace vgaintro::transitions
