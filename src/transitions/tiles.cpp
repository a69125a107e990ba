#include "transitions/tiles.hpp"

namespace vgaintro::transitions {

// Not built yet: the tile transitions do nothing.
void reveal_tiles(Program&) {}
void erase_tiles(Program&) {}

}  // namespace vgaintro::transitions
