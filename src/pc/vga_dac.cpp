#include "pc/vga_dac.hpp"

#include <algorithm>

namespace vgaintro::pc {

namespace {
constexpr std::uint8_t kComponentMask = 0x3F;
}

void VgaDac::set_write_index(std::uint8_t index) {
  write_index_ = index;
  write_component_ = 0;
}

void VgaDac::set_read_index(std::uint8_t index) {
  read_index_ = index;
  read_component_ = 0;
}

void VgaDac::write_data(std::uint8_t value) {
  pending_[write_component_] = value & kComponentMask;
  if (++write_component_ < 3) return;
  std::copy(pending_.begin(), pending_.end(), registers_.begin() + write_index_ * 3);
  write_component_ = 0;
  ++write_index_;  // wraps from 255 to 0 like the 8-bit index register
}

std::uint8_t VgaDac::read_data() {
  const std::uint8_t value = registers_[read_index_ * 3 + read_component_];
  if (++read_component_ == 3) {
    read_component_ = 0;
    ++read_index_;
  }
  return value;
}

void VgaDac::load(std::span<const std::uint8_t, 768> palette) {
  std::transform(palette.begin(), palette.end(), registers_.begin(),
                 [](std::uint8_t v) { return static_cast<std::uint8_t>(v & kComponentMask); });
  write_component_ = 0;
  read_component_ = 0;
}

}  // namespace vgaintro::pc
