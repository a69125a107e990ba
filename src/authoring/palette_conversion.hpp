// The DAC holds 6-bit colour components; PNG files hold 8-bit ones.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "render/colour.hpp"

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

// "#rrggbb" of 8-bit components, as projects write colours.
inline std::string hex_colour(const std::array<std::uint8_t, 3>& rgb8) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string text = "#";
  for (const std::uint8_t v : rgb8) {
    text += kDigits[v >> 4];
    text += kDigits[v & 15];
  }
  return text;
}

inline std::string hex_colour_of_6bit(const std::array<std::uint8_t, 3>& rgb6) {
  return hex_colour(
      {render::dac_to_8bit(rgb6[0]), render::dac_to_8bit(rgb6[1]), render::dac_to_8bit(rgb6[2])});
}

}  // namespace vgaintro::authoring
