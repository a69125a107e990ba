// The plain entry: the picture's palette, then its pixels, at once.
#pragma once

#include "program/program.hpp"

namespace vgaintro::sequence {

void show_picture(Program& program);

}  // namespace vgaintro::sequence
