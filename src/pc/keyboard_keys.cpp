#include "pc/keyboard_keys.hpp"

namespace vgaintro::pc {

const KeyboardKey* keyboard_key_of_usage(unsigned usage) {
  for (const KeyboardKey& key : kKeyboardKeys) {
    if (key.usb_usage == usage) return &key;
  }
  return nullptr;
}

std::vector<std::uint8_t> set1_bytes(const KeyboardKey& key, KeyAction action) {
  const bool release = action == KeyAction::release;
  switch (key.sends) {
    case KeySends::pause:
      // Pause sends its whole make-and-break sequence on press and nothing on release; it has
      // no typematic repeat.
      if (action != KeyAction::press) return {};
      return {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5};
    case KeySends::print_screen:
      // Print Screen comes with a fake left shift around it.
      if (release) return {0xE0, 0xB7, 0xE0, 0xAA};
      return {0xE0, 0x2A, 0xE0, 0x37};
    case KeySends::make_and_break:
      break;
  }
  const auto code = static_cast<std::uint8_t>(key.make | (release ? kBreakBit : 0));
  if (key.extended) return {kExtendedPrefix, code};
  return {code};
}

}  // namespace vgaintro::pc
