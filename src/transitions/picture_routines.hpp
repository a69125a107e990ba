// The two picture routines that the plain entry and the rising entry share.
#pragma once

#include "program/program.hpp"

namespace vgaintro::transitions {

// All 256 colour registers from picture_palette in one BIOS block write, colour 0 first.
void upload_picture_palette(Program& program);

// Waits for a retrace, then copies the 64,000 picture pixels to frame_buffer offsets 0..63,999.
void copy_picture_after_retrace(Program& program);

// The pixel copy alone, without a wait.
void copy_picture_pixels(Program& program);

}  // namespace vgaintro::transitions
