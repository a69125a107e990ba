// The DAC's 6-bit components as the monitor shows them: v * 255 / 63, rounded.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace vgaintro::render {

constexpr std::uint8_t dac_to_8bit(std::uint8_t v) {
  return static_cast<std::uint8_t>(((v & 0x3F) * 255 + 31) / 63);
}

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend constexpr bool operator==(Rgb, Rgb) = default;
};

// The 256 colours of the DAC's 768 component bytes.
std::array<Rgb, 256> palette_colours(std::span<const std::uint8_t, 768> dac);

}  // namespace vgaintro::render
