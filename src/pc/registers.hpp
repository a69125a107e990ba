// The processor registers that the BIOS and DOS services take and return.
#pragma once

#include <cstdint>

namespace vgaintro::pc {

// Equality compares both fields, not the place they name: 1000:0010 and 1001:0000 differ, though
// both are linear 10010h.
struct FarPtr {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
  // Not wrapped at 1 MB: FFFF:FFFF gives 10FFEFh, and Pc applies the 20-bit mask itself.
  [[nodiscard]] constexpr std::uint32_t linear() const {
    return (static_cast<std::uint32_t>(segment) << 4) + offset;
  }
  friend constexpr bool operator==(FarPtr, FarPtr) = default;
};

// The byte halves are computed from the 16-bit fields, so the two views can't disagree.
struct Registers {
  std::uint16_t ax = 0;
  std::uint16_t bx = 0;
  std::uint16_t cx = 0;
  std::uint16_t dx = 0;
  std::uint16_t ds = 0;
  std::uint16_t es = 0;
  bool zero_flag = false;

  [[nodiscard]] constexpr std::uint8_t ah() const { return static_cast<std::uint8_t>(ax >> 8); }
  [[nodiscard]] constexpr std::uint8_t al() const { return static_cast<std::uint8_t>(ax & 0xFF); }
  [[nodiscard]] constexpr std::uint8_t bh() const { return static_cast<std::uint8_t>(bx >> 8); }
  [[nodiscard]] constexpr std::uint8_t bl() const { return static_cast<std::uint8_t>(bx & 0xFF); }
  [[nodiscard]] constexpr std::uint8_t dh() const { return static_cast<std::uint8_t>(dx >> 8); }
  [[nodiscard]] constexpr std::uint8_t dl() const { return static_cast<std::uint8_t>(dx & 0xFF); }
  // Keeps the other half: with ax at 1234h, set_ah(56h) gives 5634h.
  constexpr void set_ah(std::uint8_t v) { ax = static_cast<std::uint16_t>((ax & 0x00FF) | v << 8); }
  constexpr void set_al(std::uint8_t v) { ax = static_cast<std::uint16_t>((ax & 0xFF00) | v); }
};

}  // namespace vgaintro::pc
