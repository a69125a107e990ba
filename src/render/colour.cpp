/*
 * Converts the DAC's 768 bytes, three per colour, into 256 RGB colours: component 63 becomes 255,
 * 32 becomes 130.
 */
#include "render/colour.hpp"

namespace vgaintro::render {

std::array<Rgb, 256> palette_colours(std::span<const std::uint8_t, 768> dac) {
  std::array<Rgb, 256> out{};
  for (std::size_t i = 0; i < 256; ++i) {
    out[i] = Rgb{dac_to_8bit(dac[3 * i]), dac_to_8bit(dac[3 * i + 1]), dac_to_8bit(dac[3 * i + 2])};
  }
  return out;
}

}  // namespace vgaintro::render
