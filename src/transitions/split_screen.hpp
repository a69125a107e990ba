// Split-screen transitions: the picture rises into view or drops away through the CRTC's line
// compare, while no pixel moves.
#pragma once

#include <cstdint>

#include "program/program.hpp"

namespace vgaintro::transitions {

void rise_picture(Program& program);
void drop_picture(Program& program);

}  // namespace vgaintro::transitions
