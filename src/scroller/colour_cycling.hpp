// Colour cycling: the active ranges of working_palette rotate and go to the DAC every frame.
#pragma once

#include "program/program.hpp"

namespace vgaintro::scroller {

void upload_cycle_ranges(Program& program);
void cycle_step(Program& program);

}  // namespace vgaintro::scroller
