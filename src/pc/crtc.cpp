/*
 * Assembles the CRT controller values that are split over several byte registers, and loads the
 * whole set for a video mode. Register access takes two steps: the index is set first, then
 * write_data() or read_data() works on that register until the index changes. The split values are
 * put together on each call, so they follow a register write at once.
 */
#include "pc/crtc.hpp"

#include <algorithm>

#include "pc/ports.hpp"
#include "pc/video_modes.hpp"

namespace vgaintro::pc {

namespace {

// Register sets the BIOS loads for the two modes the emulated PC offers.
constexpr std::array<std::uint8_t, Crtc::kRegisterCount> kMode03Registers = {
    0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00, 0x4F, 0x0D, 0x0E, 0x00,
    0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF};
constexpr std::array<std::uint8_t, Crtc::kRegisterCount> kMode13Registers = {
    0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00, 0x41, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x40, 0x96, 0xB9, 0xA3, 0xFF};

}  // namespace

// An index past the last register makes set_reg() drop the byte, and read_data() then gives 0.
void Crtc::write_data(std::uint8_t value) { set_reg(index_, value); }

std::uint8_t Crtc::read_data() const { return reg(index_); }

std::uint16_t Crtc::start_address() const {
  return static_cast<std::uint16_t>(registers_[kCrtcStartAddressHigh] << 8 |
                                    registers_[kCrtcStartAddressLow]);
}

std::uint16_t Crtc::line_compare() const {
  std::uint16_t value = registers_[kCrtcLineCompare];
  if (registers_[kCrtcOverflow] & kOverflowLineCompareBit8) value |= 0x100;
  if (registers_[kCrtcMaxScanLine] & kMaxScanLineCompareBit9) value |= 0x200;
  return value;
}

std::uint16_t Crtc::cursor_location() const {
  return static_cast<std::uint16_t>(registers_[kCrtcCursorLocationHigh] << 8 |
                                    registers_[kCrtcCursorLocationLow]);
}

void Crtc::load_mode_defaults(std::uint8_t mode) {
  registers_ = mode == kMode13 ? kMode13Registers : kMode03Registers;
}

}  // namespace vgaintro::pc
