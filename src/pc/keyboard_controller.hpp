// The keyboard controller: bytes from the keyboard wait in the keyboard's own small buffer and
// enter the output buffer (port 60h) one at a time. A byte in the output buffer raises IRQ 1;
// the next byte follows only once the output buffer has been read. Reading port 60h empties
// the buffer but returns the same byte again when read twice.
#pragma once

#include <cstdint>
#include <deque>

namespace vgaintro::pc {

class KeyboardController {
 public:
  // A real keyboard holds 16 bytes when the controller does not take them; so does this one,
  // and bytes beyond that are lost as they would be.
  static constexpr std::size_t kKeyboardBufferBytes = 16;

  // A byte arrives from the keyboard.
  void receive(std::uint8_t byte);

  // Moves the next waiting byte into the empty output buffer; true when it did, which is the
  // edge that requests IRQ 1.
  bool load_output_buffer();

  std::uint8_t read_data();  // port 60h
  [[nodiscard]] std::uint8_t data() const { return data_; }
  [[nodiscard]] std::uint8_t status() const;  // port 64h
  [[nodiscard]] bool output_buffer_full() const { return output_full_; }
  [[nodiscard]] std::size_t waiting() const { return waiting_.size(); }

  // System control port B (61h). The acknowledge pulse on bit 7 is counted so that tests can
  // see that a handler sent it.
  void write_control(std::uint8_t value);
  [[nodiscard]] std::uint8_t control() const { return control_; }
  [[nodiscard]] std::uint64_t acknowledgements() const { return acknowledgements_; }

 private:
  std::deque<std::uint8_t> waiting_;
  std::uint8_t data_ = 0;
  bool output_full_ = false;
  std::uint8_t control_ = 0;
  std::uint64_t acknowledgements_ = 0;
};

}  // namespace vgaintro::pc
