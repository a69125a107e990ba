// The three effect dispatchers: each reads its setting once and runs the effect it names, or
// nothing for a value that names none.
#pragma once

#include "program/program.hpp"

namespace vgaintro::sequence {

void run_startup_effect(Program& program);
void run_intro_effect(Program& program);
void run_exit_effect(Program& program);

}  // namespace vgaintro::sequence
