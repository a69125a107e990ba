// Tile transitions: the picture copied onto the screen, or the screen cleared, one 20x20 tile
// per frame in the order of a table.
#pragma once

#include <cstdint>

#include "program/program.hpp"

namespace vgaintro::transitions {

void reveal_tiles(Program& program);
void erase_tiles(Program& program);

}  // namespace vgaintro::transitions
