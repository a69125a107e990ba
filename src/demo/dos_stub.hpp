// The code area of the demo's executable form: what real DOS runs if the file is started
// there, a few bytes that say the intro needs vgaintro and end the program.
#pragma once

#include <cstdint>
#include <vector>

namespace vgaintro::demo {

// The bytes from image offset 0: the entry jump, the zero vector slot, then the routine.
std::vector<std::uint8_t> dos_stub();

}  // namespace vgaintro::demo
