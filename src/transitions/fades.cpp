#include "transitions/fades.hpp"

namespace vgaintro::transitions {

// Not built yet: the fades do nothing.
void fade_out_startup(Program&) {}
void fade_in_picture(Program&) {}
void fade_out_screen(Program&) {}

}  // namespace vgaintro::transitions
