// The path scroller: one call per frame moves the message one step along its path.
#pragma once

#include "program/program.hpp"

namespace vgaintro::scroller {

void scroll_frame(Program& program);

}  // namespace vgaintro::scroller
