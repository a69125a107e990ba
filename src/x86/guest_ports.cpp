/*
 * Splits each guest port access into byte accesses in ascending port order. The byte that falls on
 * input status register 1 takes its own path, which may move the emulated clock before the PC's
 * port is read, even as part of a wider access.
 */
#include "x86/guest_ports.hpp"

#include "pc/ports.hpp"
#include "pc/video_timing.hpp"

namespace vgaintro::x86 {

std::uint32_t GuestPorts::read(std::uint16_t port, int bytes) {
  std::uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) {
    value |= static_cast<std::uint32_t>(read_byte(static_cast<std::uint16_t>(port + i))) << (8 * i);
  }
  return value;
}

void GuestPorts::write(std::uint16_t port, int bytes, std::uint32_t value) {
  for (int i = 0; i < bytes; ++i) {
    pc_.out8(static_cast<std::uint16_t>(port + i), static_cast<std::uint8_t>(value >> (8 * i)));
  }
}

std::uint8_t GuestPorts::read_byte(std::uint16_t port) {
  return port == pc::kInputStatus1 ? read_input_status() : pc_.in8(port);
}

std::uint8_t GuestPorts::read_input_status() {
  ++input_status_reads_;
  if (!wait_open_) {
    pc_.begin_retrace_wait();
    wait_open_ = true;
  }
  const bool level = pc::in_vertical_retrace(pc_.dot_clock());
  // Before the first read the optional is empty and equals neither level, so that read skips the
  // idling.
  if (last_retrace_level_ == level) {
    pc_.idle_until_retrace_edge();
    if (pc::in_vertical_retrace(pc_.dot_clock())) wait_open_ = false;
  }
  const std::uint8_t value = pc_.in8(pc::kInputStatus1);
  last_retrace_level_ = (value & pc::kVerticalRetrace) != 0;
  return value;
}

}  // namespace vgaintro::x86
