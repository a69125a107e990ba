// The keyboard filter: while installed on interrupt vector 9, only the presses of Esc, keypad
// minus and keypad plus reach the previous handler; every other byte is acknowledged and dropped.
#pragma once

#include "program/program.hpp"

namespace vgaintro::sequence {

void install_key_filter(Program& program);
void remove_key_filter(Program& program);

}  // namespace vgaintro::sequence
