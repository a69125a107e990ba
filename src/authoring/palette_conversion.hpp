// The DAC holds 6-bit colour components; PNG files hold 8-bit ones.
#pragma once

#include <cstdint>

namespace vgaintro::authoring {

// The nearest 6-bit value.
constexpr std::uint8_t to_6bit(std::uint8_t v) {
  return static_cast<std::uint8_t>((v * 63 + 127) / 255);
}

// An 8-bit value is exact when it is what one of the two usual conversions makes of a 6-bit
// value: v * 255 / 63 rounded (as vgaintro writes them), or the bits repeated (v << 2 | v >> 4).
constexpr bool is_exact_6bit(std::uint8_t v) {
  const unsigned six = to_6bit(v);
  return v == (six * 255 + 31) / 63 || v == ((six << 2) | (six >> 4));
}

}  // namespace vgaintro::authoring
