// The two video modes the emulated VGA adapter offers: the numbers INT 10h function 00h sets and
// Pc::video_mode() reports.
#pragma once

#include <cstdint>

namespace vgaintro::pc {

inline constexpr std::uint8_t kMode13 = 0x13;  // 320x200, 256 colours
inline constexpr std::uint8_t kMode03 = 0x03;  // 80x25 text, 16 colours

}  // namespace vgaintro::pc
