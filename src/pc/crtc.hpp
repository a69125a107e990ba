// The VGA CRT controller's registers as the hardware holds them, with the derived values that
// the display reads: the start address and the 10-bit line compare.
#pragma once

#include <array>
#include <cstdint>

namespace vgaintro::pc {

class Crtc {
 public:
  static constexpr std::size_t kRegisterCount = 0x19;

  void set_index(std::uint8_t index) { index_ = index; }
  [[nodiscard]] std::uint8_t index() const { return index_; }
  void write_data(std::uint8_t value);
  [[nodiscard]] std::uint8_t read_data() const;

  [[nodiscard]] std::uint8_t reg(std::uint8_t index) const {
    return index < kRegisterCount ? registers_[index] : 0;
  }
  void set_reg(std::uint8_t index, std::uint8_t value) {
    if (index < kRegisterCount) registers_[index] = value;
  }

  [[nodiscard]] std::uint16_t start_address() const;
  // Bits 0-7 from 18h, bit 8 from 07h bit 4, bit 9 from 09h bit 6.
  [[nodiscard]] std::uint16_t line_compare() const;
  [[nodiscard]] std::uint16_t cursor_location() const;

  void load_mode_defaults(std::uint8_t mode);

 private:
  std::array<std::uint8_t, kRegisterCount> registers_{};
  std::uint8_t index_ = 0;
};

}  // namespace vgaintro::pc
