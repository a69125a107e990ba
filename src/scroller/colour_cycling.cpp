#include "scroller/colour_cycling.hpp"

namespace vgaintro::scroller {

// Not built yet: no range cycles.
void upload_cycle_ranges(Program&) {}
void cycle_step(Program&) {}

}  // namespace vgaintro::scroller
