#include "scroller/strip_shift.hpp"

#include <cstring>

namespace vgaintro::scroller {

void shift_strip(std::span<std::uint8_t> strip, std::int16_t speed) {
  if (speed <= 0) return;
  const auto s = static_cast<std::size_t>(speed);
  if (s >= strip.size()) return;
  // Destination below source: a forward byte copy and memmove agree.
  std::memmove(strip.data(), strip.data() + s, strip.size() - s);
}

}  // namespace vgaintro::scroller
