// The VGA DAC: 256 colour registers of three 6-bit components, reached through a write index
// (3C8h), a read index (3C7h) and the data port (3C9h), which steps red, green, blue, then on
// to the next register.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace vgaintro::pc {

class VgaDac {
 public:
  static constexpr std::size_t kRegisters = 256;

  void set_write_index(std::uint8_t index);
  void set_read_index(std::uint8_t index);
  // A write is held until its third component arrives, then the register changes at once.
  void write_data(std::uint8_t value);
  // write_data() for each byte in turn, a whole register at a time where it can.
  void write_data_run(std::span<const std::uint8_t> bytes);
  std::uint8_t read_data();

  // The 768 component bytes, colour 0's red first.
  [[nodiscard]] std::span<const std::uint8_t, 768> registers() const { return registers_; }
  void load(std::span<const std::uint8_t, 768> palette);
  [[nodiscard]] std::uint8_t write_index() const { return write_index_; }

 private:
  std::array<std::uint8_t, 768> registers_{};
  std::array<std::uint8_t, 3> pending_{};
  std::uint8_t write_index_ = 0;
  std::uint8_t write_component_ = 0;
  std::uint8_t read_index_ = 0;
  std::uint8_t read_component_ = 0;
};

}  // namespace vgaintro::pc
