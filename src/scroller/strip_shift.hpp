// Step 4 of a frame: the whole strip moves toward its start by the scroll speed.
#pragma once

#include <cstdint>
#include <span>

namespace vgaintro::scroller {

// Copies the strip's bytes from `speed` on down to its start, lowest address first: each row
// moves `speed` columns toward column 0, the first bytes of every row but the first move into
// the margin of the row above, and the last `speed` bytes keep their values. A speed below 0
// moves nothing and one above the strip's size is held to it.
void shift_strip(std::span<std::uint8_t> strip, std::int16_t speed);

}  // namespace vgaintro::scroller
