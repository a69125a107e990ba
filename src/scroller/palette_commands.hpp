// The palette commands of the text: push a colour cycle, pop it (with or without putting the
// picture's colours back) and copy a range of the picture's colours onto another range. Restore
// and copy reach the DAC at once, before the frame's retrace wait.
#pragma once

#include "program/program.hpp"
#include "scroller/text_fetch.hpp"

namespace vgaintro::scroller {

// CMD_CYCLE_ADD: operands first colour, end colour, delay.
void cycle_add(Program& program, TextFetch& fetch);
// CMD_CYCLE_RESTORE.
void cycle_restore(Program& program);
// CMD_CYCLE_DROP.
void cycle_drop(Program& program);
// CMD_PALETTE_COPY: operands source first colour, source end colour, destination colour.
void palette_copy(Program& program, TextFetch& fetch);

}  // namespace vgaintro::scroller
