#include "transitions/split_screen.hpp"

namespace vgaintro::transitions {

// Not built yet: the split-screen transitions do nothing.
void rise_picture(Program&) {}
void drop_picture(Program&) {}

}  // namespace vgaintro::transitions
