// Palette fades: the start-up fade-out, the fade-in entry and the fade-out exit.
#pragma once

#include "program/program.hpp"

namespace vgaintro::transitions {

void fade_out_startup(Program& program);
void fade_in_picture(Program& program);
void fade_out_screen(Program& program);

}  // namespace vgaintro::transitions
