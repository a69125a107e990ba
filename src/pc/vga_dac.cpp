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
  std::uint8_t* colour = registers_.data() + std::size_t{write_index_} * 3;
  colour[0] = pending_[0];
  colour[1] = pending_[1];
  colour[2] = pending_[2];
  write_component_ = 0;
  ++write_index_;  // wraps from 255 to 0 like the 8-bit index register
}

void VgaDac::write_data_run(std::span<const std::uint8_t> bytes) {
  // Byte by byte up to the next register boundary, whole registers at a time, then byte by
  // byte again: the same states as write_data() for each byte in turn.
  std::size_t at = 0;
  while (at < bytes.size() && write_component_ != 0) write_data(bytes[at++]);
  std::size_t whole = (bytes.size() - at) / 3;
  std::uint8_t* last = nullptr;
  while (whole > 0) {
    // Registers from the write index up to 255 lie one after another: one masked copy, which
    // the compiler vectorises; the index then wraps to 0 for the rest.
    const std::size_t count = std::min<std::size_t>(whole, kRegisters - write_index_);
    std::uint8_t* to = registers_.data() + std::size_t{write_index_} * 3;
    const std::uint8_t* from = bytes.data() + at;
    for (std::size_t k = 0; k < 3 * count; ++k) to[k] = from[k] & kComponentMask;
    last = to + 3 * (count - 1);
    write_index_ = static_cast<std::uint8_t>(write_index_ + count);
    at += 3 * count;
    whole -= count;
  }
  // The latch holds the last whole register's components, as after write_data().
  if (last != nullptr) pending_ = {last[0], last[1], last[2]};
  while (at < bytes.size()) write_data(bytes[at++]);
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
