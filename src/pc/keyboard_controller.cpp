#include "pc/keyboard_controller.hpp"

#include "pc/ports.hpp"

namespace vgaintro::pc {

void KeyboardController::receive(std::uint8_t byte) {
  if (waiting_.size() < kKeyboardBufferBytes) waiting_.push_back(byte);
}

bool KeyboardController::load_output_buffer() {
  if (output_full_ || waiting_.empty()) return false;
  data_ = waiting_.front();
  waiting_.pop_front();
  output_full_ = true;
  return true;
}

std::uint8_t KeyboardController::read_data() {
  output_full_ = false;
  return data_;
}

std::uint8_t KeyboardController::status() const { return output_full_ ? kOutputBufferFull : 0; }

void KeyboardController::write_control(std::uint8_t value) {
  // A rising edge on bit 7 is the acknowledgement of the byte to the keyboard logic.
  if ((value & kKeyboardAcknowledge) && !(control_ & kKeyboardAcknowledge)) ++acknowledgements_;
  control_ = value;
}

}  // namespace vgaintro::pc
