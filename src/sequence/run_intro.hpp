// The whole presentation: one straight sequence from the start-up effect to the exit.
#pragma once

#include "program/program.hpp"

namespace vgaintro::sequence {

// Runs the presentation on `program.pc`. It ends through the DOS terminate service, which
// throws pc::ProgramTerminated; it never returns normally.
[[noreturn]] void run_intro(Program& program);

}  // namespace vgaintro::sequence
