#include "pc/default_palettes.hpp"

namespace vgaintro::pc {

namespace {

// EGA colour register i: bits 2,1,0 are red, green, blue at two thirds; bits 5,4,3 add a third.
std::array<std::uint8_t, 3> ega_colour(int i) {
  const auto component = [&](int primary_bit, int secondary_bit) {
    return static_cast<std::uint8_t>(((i >> primary_bit) & 1) * 42 +
                                     ((i >> secondary_bit) & 1) * 21);
  };
  return {component(2, 5), component(1, 4), component(0, 3)};
}

}  // namespace

std::array<std::uint8_t, 768> text_mode_default_palette() {
  std::array<std::uint8_t, 768> p{};
  for (int i = 0; i < 64; ++i) {
    const auto c = ega_colour(i);
    for (int k = 0; k < 3; ++k)
      p[static_cast<std::size_t>(i * 3 + k)] = c[static_cast<std::size_t>(k)];
  }
  return p;
}

std::array<std::uint8_t, 768> mode13_default_palette() {
  std::array<std::uint8_t, 768> p{};
  std::size_t at = 0;
  const auto put = [&](std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    p[at++] = r;
    p[at++] = g;
    p[at++] = b;
  };
  for (std::uint8_t reg : kTextColourRegisters) {
    const auto c = ega_colour(reg);
    put(c[0], c[1], c[2]);
  }
  constexpr std::array<std::uint8_t, 16> greys = {0,  5,  8,  11, 14, 17, 20, 24,
                                                  28, 32, 36, 40, 45, 50, 56, 63};
  for (std::uint8_t g : greys) put(g, g, g);
  // Each group of 24 walks the colour circle from blue through red and green back to blue with
  // the component levels lo < a < b < c < hi.
  constexpr std::array<std::array<std::uint8_t, 5>, 9> groups = {{
      {0, 16, 31, 47, 63},
      {31, 39, 47, 55, 63},
      {45, 49, 54, 58, 63},
      {0, 7, 14, 21, 28},
      {14, 17, 21, 24, 28},
      {20, 22, 24, 26, 28},
      {0, 4, 8, 12, 16},
      {8, 10, 12, 14, 16},
      {11, 12, 13, 15, 16},
  }};
  for (const auto& v : groups) {
    const std::uint8_t lo = v[0], a = v[1], b = v[2], c = v[3], hi = v[4];
    const std::uint8_t ramp[5] = {lo, a, b, c, hi};
    for (int k = 0; k < 4; ++k) put(ramp[k], lo, hi);  // blue to magenta
    for (int k = 4; k > 0; --k) put(hi, lo, ramp[k]);  // magenta to red
    for (int k = 0; k < 4; ++k) put(hi, ramp[k], lo);  // red to yellow
    for (int k = 4; k > 0; --k) put(ramp[k], hi, lo);  // yellow to green
    for (int k = 0; k < 4; ++k) put(lo, hi, ramp[k]);  // green to cyan
    for (int k = 4; k > 0; --k) put(lo, ramp[k], hi);  // cyan to blue
  }
  return p;  // registers 248..255 stay black
}

}  // namespace vgaintro::pc
