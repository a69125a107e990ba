// The keys of a PC/AT keyboard (the 101/102-key layout) and the bytes it sends for them in scan
// code set 1: the make code on press (again for every typematic repeat), the make code with bit
// 7 set on release, E0h before the keys the enhanced keyboard added. Every host maps its own
// keys into this one table: the window by USB usage (SDL's scan codes), the web player by
// KeyboardEvent.code (its table is generated from this one), the key script by name.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vgaintro::pc {

inline constexpr std::uint8_t kExtendedPrefix = 0xE0;
inline constexpr std::uint8_t kBreakBit = 0x80;

// Two keys send sequences of their own instead of a make and a break code.
enum class KeySends { make_and_break, print_screen, pause };

struct KeyboardKey {
  std::string_view code;   // the key's place, as the web's KeyboardEvent.code names it
  std::uint8_t usb_usage;  // its USB HID usage on the keyboard page (SDL's scan code)
  std::uint8_t make;       // its set-1 make code
  bool extended;           // sent after an E0h prefix
  KeySends sends = KeySends::make_and_break;
};

// One row a USB usage; a code may stand twice (the non-US # key is the backslash key's place).
inline constexpr std::array kKeyboardKeys = std::to_array<KeyboardKey>({
    {"Escape", 41, 0x01, false},
    {"Digit1", 30, 0x02, false},
    {"Digit2", 31, 0x03, false},
    {"Digit3", 32, 0x04, false},
    {"Digit4", 33, 0x05, false},
    {"Digit5", 34, 0x06, false},
    {"Digit6", 35, 0x07, false},
    {"Digit7", 36, 0x08, false},
    {"Digit8", 37, 0x09, false},
    {"Digit9", 38, 0x0A, false},
    {"Digit0", 39, 0x0B, false},
    {"Minus", 45, 0x0C, false},
    {"Equal", 46, 0x0D, false},
    {"Backspace", 42, 0x0E, false},
    {"Tab", 43, 0x0F, false},
    {"KeyQ", 20, 0x10, false},
    {"KeyW", 26, 0x11, false},
    {"KeyE", 8, 0x12, false},
    {"KeyR", 21, 0x13, false},
    {"KeyT", 23, 0x14, false},
    {"KeyY", 28, 0x15, false},
    {"KeyU", 24, 0x16, false},
    {"KeyI", 12, 0x17, false},
    {"KeyO", 18, 0x18, false},
    {"KeyP", 19, 0x19, false},
    {"BracketLeft", 47, 0x1A, false},
    {"BracketRight", 48, 0x1B, false},
    {"Enter", 40, 0x1C, false},
    {"ControlLeft", 224, 0x1D, false},
    {"KeyA", 4, 0x1E, false},
    {"KeyS", 22, 0x1F, false},
    {"KeyD", 7, 0x20, false},
    {"KeyF", 9, 0x21, false},
    {"KeyG", 10, 0x22, false},
    {"KeyH", 11, 0x23, false},
    {"KeyJ", 13, 0x24, false},
    {"KeyK", 14, 0x25, false},
    {"KeyL", 15, 0x26, false},
    {"Semicolon", 51, 0x27, false},
    {"Quote", 52, 0x28, false},
    {"Backquote", 53, 0x29, false},
    {"ShiftLeft", 225, 0x2A, false},
    {"Backslash", 49, 0x2B, false},
    {"Backslash", 50, 0x2B, false},
    {"KeyZ", 29, 0x2C, false},
    {"KeyX", 27, 0x2D, false},
    {"KeyC", 6, 0x2E, false},
    {"KeyV", 25, 0x2F, false},
    {"KeyB", 5, 0x30, false},
    {"KeyN", 17, 0x31, false},
    {"KeyM", 16, 0x32, false},
    {"Comma", 54, 0x33, false},
    {"Period", 55, 0x34, false},
    {"Slash", 56, 0x35, false},
    {"ShiftRight", 229, 0x36, false},
    {"NumpadMultiply", 85, 0x37, false},
    {"AltLeft", 226, 0x38, false},
    {"Space", 44, 0x39, false},
    {"CapsLock", 57, 0x3A, false},
    {"F1", 58, 0x3B, false},
    {"F2", 59, 0x3C, false},
    {"F3", 60, 0x3D, false},
    {"F4", 61, 0x3E, false},
    {"F5", 62, 0x3F, false},
    {"F6", 63, 0x40, false},
    {"F7", 64, 0x41, false},
    {"F8", 65, 0x42, false},
    {"F9", 66, 0x43, false},
    {"F10", 67, 0x44, false},
    {"NumLock", 83, 0x45, false},
    {"ScrollLock", 71, 0x46, false},
    {"Numpad7", 95, 0x47, false},
    {"Numpad8", 96, 0x48, false},
    {"Numpad9", 97, 0x49, false},
    {"NumpadSubtract", 86, 0x4A, false},
    {"Numpad4", 92, 0x4B, false},
    {"Numpad5", 93, 0x4C, false},
    {"Numpad6", 94, 0x4D, false},
    {"NumpadAdd", 87, 0x4E, false},
    {"Numpad1", 89, 0x4F, false},
    {"Numpad2", 90, 0x50, false},
    {"Numpad3", 91, 0x51, false},
    {"Numpad0", 98, 0x52, false},
    {"NumpadDecimal", 99, 0x53, false},
    {"IntlBackslash", 100, 0x56, false},
    {"F11", 68, 0x57, false},
    {"F12", 69, 0x58, false},
    {"NumpadEnter", 88, 0x1C, true},
    {"ControlRight", 228, 0x1D, true},
    {"NumpadDivide", 84, 0x35, true},
    {"AltRight", 230, 0x38, true},
    {"Home", 74, 0x47, true},
    {"ArrowUp", 82, 0x48, true},
    {"PageUp", 75, 0x49, true},
    {"ArrowLeft", 80, 0x4B, true},
    {"ArrowRight", 79, 0x4D, true},
    {"End", 77, 0x4F, true},
    {"ArrowDown", 81, 0x50, true},
    {"PageDown", 78, 0x51, true},
    {"Insert", 73, 0x52, true},
    {"Delete", 76, 0x53, true},
    {"MetaLeft", 227, 0x5B, true},
    {"MetaRight", 231, 0x5C, true},
    {"ContextMenu", 101, 0x5D, true},
    {"PrintScreen", 70, 0x37, true, KeySends::print_screen},
    {"Pause", 72, 0x45, false, KeySends::pause},
});

// The first key of that code; null when the keyboard has none.
constexpr const KeyboardKey* keyboard_key(std::string_view code) {
  for (const KeyboardKey& key : kKeyboardKeys) {
    if (key.code == code) return &key;
  }
  return nullptr;
}

// The key of a USB usage; null when the keyboard has none.
const KeyboardKey* keyboard_key_of_usage(unsigned usage);

// The set-1 make code of a key the keyboard has, for constants: a name it lacks does not compile.
// It walks the table itself: a compiler that instruments pointer comparisons for a sanitizer
// cannot evaluate keyboard_key()'s null test at compile time.
consteval std::uint8_t make_code(std::string_view code) {
  for (const KeyboardKey& key : kKeyboardKeys) {
    if (key.code != code) continue;
    if (key.extended) throw "a key without a one-byte make code";
    return key.make;
  }
  throw "a key the keyboard lacks";
}

enum class KeyAction { press, repeat, release };

// The bytes the keyboard sends for one event of the key.
std::vector<std::uint8_t> set1_bytes(const KeyboardKey& key, KeyAction action);

}  // namespace vgaintro::pc
