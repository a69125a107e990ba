// The code area of the intro images vgaintro writes: the presentation itself, as 16-bit x86 code
// that runs on an MS-DOS PC with VGA (src/dos).
#pragma once

#include <cstdint>
#include <vector>

namespace vgaintro::demo {

// The bytes from image offset 0: the entry jump, the zero vector slot, the routines, and zero
// up to the end of the code area (1,911 bytes in all).
std::vector<std::uint8_t> dos_stub();

}  // namespace vgaintro::demo
