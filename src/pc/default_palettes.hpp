// The colour registers the BIOS loads with each video mode.
#pragma once

#include <array>
#include <cstdint>

namespace vgaintro::pc {

// Mode 13h: the 16 EGA colours, 16 greys, 216 hues at three saturations and three
// brightnesses, then 8 black registers.
std::array<std::uint8_t, 768> mode13_default_palette();

// Mode 03h: the 64 EGA colours in registers 0..63, the others black.
std::array<std::uint8_t, 768> text_mode_default_palette();

// The registers the attribute controller picks for the 16 text colours in mode 03h.
inline constexpr std::array<std::uint8_t, 16> kTextColourRegisters = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

}  // namespace vgaintro::pc
