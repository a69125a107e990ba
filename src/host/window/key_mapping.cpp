/*
 * Translates SDL scancodes into the bytes a PC keyboard sends in scan code set 1. A constant table
 * pairs a scancode with its make code and a flag for the extended prefix, and set1_key looks it
 * up. set1_bytes builds the byte sequence for a key action from that entry, after first dealing
 * with Pause and Print Screen, whose sequences do not fit the table's form. No state is kept
 * between calls, so pairing presses with releases is up to the caller.
 */
#include "host/window/key_mapping.hpp"

#include <array>
#include <utility>

namespace vgaintro::host::window {

namespace {

constexpr std::uint8_t kExtendedPrefix = 0xE0;
// Set in the last byte on release. The make codes in the table are all below 0x80, so the bit is
// free in each of them.
constexpr std::uint8_t kBreakBit = 0x80;

struct Entry {
  SDL_Scancode scancode;
  Set1Key key;
};

// Shorthand for the table: k makes a plain key, e one that is sent with the prefix.
constexpr Set1Key k(std::uint8_t make) { return Set1Key{make, false}; }
constexpr Set1Key e(std::uint8_t make) { return Set1Key{make, true}; }

// A make code may appear both plain and extended: keypad 7 and Home share 0x47, and only the
// prefix tells them apart. Two scancodes may also share one key, as BACKSLASH and NONUSHASH do
// with 0x2B. A scancode should appear once, since the lookup stops at its first match. The array's
// size is deduced from the entries, so adding one needs no other change.
constexpr std::array kTable = {
    Entry{SDL_SCANCODE_ESCAPE, k(0x01)},
    Entry{SDL_SCANCODE_1, k(0x02)},
    Entry{SDL_SCANCODE_2, k(0x03)},
    Entry{SDL_SCANCODE_3, k(0x04)},
    Entry{SDL_SCANCODE_4, k(0x05)},
    Entry{SDL_SCANCODE_5, k(0x06)},
    Entry{SDL_SCANCODE_6, k(0x07)},
    Entry{SDL_SCANCODE_7, k(0x08)},
    Entry{SDL_SCANCODE_8, k(0x09)},
    Entry{SDL_SCANCODE_9, k(0x0A)},
    Entry{SDL_SCANCODE_0, k(0x0B)},
    Entry{SDL_SCANCODE_MINUS, k(0x0C)},
    Entry{SDL_SCANCODE_EQUALS, k(0x0D)},
    Entry{SDL_SCANCODE_BACKSPACE, k(0x0E)},
    Entry{SDL_SCANCODE_TAB, k(0x0F)},
    Entry{SDL_SCANCODE_Q, k(0x10)},
    Entry{SDL_SCANCODE_W, k(0x11)},
    Entry{SDL_SCANCODE_E, k(0x12)},
    Entry{SDL_SCANCODE_R, k(0x13)},
    Entry{SDL_SCANCODE_T, k(0x14)},
    Entry{SDL_SCANCODE_Y, k(0x15)},
    Entry{SDL_SCANCODE_U, k(0x16)},
    Entry{SDL_SCANCODE_I, k(0x17)},
    Entry{SDL_SCANCODE_O, k(0x18)},
    Entry{SDL_SCANCODE_P, k(0x19)},
    Entry{SDL_SCANCODE_LEFTBRACKET, k(0x1A)},
    Entry{SDL_SCANCODE_RIGHTBRACKET, k(0x1B)},
    Entry{SDL_SCANCODE_RETURN, k(0x1C)},
    Entry{SDL_SCANCODE_LCTRL, k(0x1D)},
    Entry{SDL_SCANCODE_A, k(0x1E)},
    Entry{SDL_SCANCODE_S, k(0x1F)},
    Entry{SDL_SCANCODE_D, k(0x20)},
    Entry{SDL_SCANCODE_F, k(0x21)},
    Entry{SDL_SCANCODE_G, k(0x22)},
    Entry{SDL_SCANCODE_H, k(0x23)},
    Entry{SDL_SCANCODE_J, k(0x24)},
    Entry{SDL_SCANCODE_K, k(0x25)},
    Entry{SDL_SCANCODE_L, k(0x26)},
    Entry{SDL_SCANCODE_SEMICOLON, k(0x27)},
    Entry{SDL_SCANCODE_APOSTROPHE, k(0x28)},
    Entry{SDL_SCANCODE_GRAVE, k(0x29)},
    Entry{SDL_SCANCODE_LSHIFT, k(0x2A)},
    Entry{SDL_SCANCODE_BACKSLASH, k(0x2B)},
    Entry{SDL_SCANCODE_NONUSHASH, k(0x2B)},
    Entry{SDL_SCANCODE_Z, k(0x2C)},
    Entry{SDL_SCANCODE_X, k(0x2D)},
    Entry{SDL_SCANCODE_C, k(0x2E)},
    Entry{SDL_SCANCODE_V, k(0x2F)},
    Entry{SDL_SCANCODE_B, k(0x30)},
    Entry{SDL_SCANCODE_N, k(0x31)},
    Entry{SDL_SCANCODE_M, k(0x32)},
    Entry{SDL_SCANCODE_COMMA, k(0x33)},
    Entry{SDL_SCANCODE_PERIOD, k(0x34)},
    Entry{SDL_SCANCODE_SLASH, k(0x35)},
    Entry{SDL_SCANCODE_RSHIFT, k(0x36)},
    Entry{SDL_SCANCODE_KP_MULTIPLY, k(0x37)},
    Entry{SDL_SCANCODE_LALT, k(0x38)},
    Entry{SDL_SCANCODE_SPACE, k(0x39)},
    Entry{SDL_SCANCODE_CAPSLOCK, k(0x3A)},
    Entry{SDL_SCANCODE_F1, k(0x3B)},
    Entry{SDL_SCANCODE_F2, k(0x3C)},
    Entry{SDL_SCANCODE_F3, k(0x3D)},
    Entry{SDL_SCANCODE_F4, k(0x3E)},
    Entry{SDL_SCANCODE_F5, k(0x3F)},
    Entry{SDL_SCANCODE_F6, k(0x40)},
    Entry{SDL_SCANCODE_F7, k(0x41)},
    Entry{SDL_SCANCODE_F8, k(0x42)},
    Entry{SDL_SCANCODE_F9, k(0x43)},
    Entry{SDL_SCANCODE_F10, k(0x44)},
    Entry{SDL_SCANCODE_NUMLOCKCLEAR, k(0x45)},
    Entry{SDL_SCANCODE_SCROLLLOCK, k(0x46)},
    Entry{SDL_SCANCODE_KP_7, k(0x47)},
    Entry{SDL_SCANCODE_KP_8, k(0x48)},
    Entry{SDL_SCANCODE_KP_9, k(0x49)},
    Entry{SDL_SCANCODE_KP_MINUS, k(0x4A)},
    Entry{SDL_SCANCODE_KP_4, k(0x4B)},
    Entry{SDL_SCANCODE_KP_5, k(0x4C)},
    Entry{SDL_SCANCODE_KP_6, k(0x4D)},
    Entry{SDL_SCANCODE_KP_PLUS, k(0x4E)},
    Entry{SDL_SCANCODE_KP_1, k(0x4F)},
    Entry{SDL_SCANCODE_KP_2, k(0x50)},
    Entry{SDL_SCANCODE_KP_3, k(0x51)},
    Entry{SDL_SCANCODE_KP_0, k(0x52)},
    Entry{SDL_SCANCODE_KP_PERIOD, k(0x53)},
    Entry{SDL_SCANCODE_NONUSBACKSLASH, k(0x56)},
    Entry{SDL_SCANCODE_F11, k(0x57)},
    Entry{SDL_SCANCODE_F12, k(0x58)},
    Entry{SDL_SCANCODE_KP_ENTER, e(0x1C)},
    Entry{SDL_SCANCODE_RCTRL, e(0x1D)},
    Entry{SDL_SCANCODE_KP_DIVIDE, e(0x35)},
    Entry{SDL_SCANCODE_RALT, e(0x38)},
    Entry{SDL_SCANCODE_HOME, e(0x47)},
    Entry{SDL_SCANCODE_UP, e(0x48)},
    Entry{SDL_SCANCODE_PAGEUP, e(0x49)},
    Entry{SDL_SCANCODE_LEFT, e(0x4B)},
    Entry{SDL_SCANCODE_RIGHT, e(0x4D)},
    Entry{SDL_SCANCODE_END, e(0x4F)},
    Entry{SDL_SCANCODE_DOWN, e(0x50)},
    Entry{SDL_SCANCODE_PAGEDOWN, e(0x51)},
    Entry{SDL_SCANCODE_INSERT, e(0x52)},
    Entry{SDL_SCANCODE_DELETE, e(0x53)},
    Entry{SDL_SCANCODE_LGUI, e(0x5B)},
    Entry{SDL_SCANCODE_RGUI, e(0x5C)},
    Entry{SDL_SCANCODE_APPLICATION, e(0x5D)},
};

}  // namespace

// Scans the table from the start and returns an empty optional for a scancode that is not listed.
// Pause and Print Screen are among those, so a caller that needs their bytes has to use
// set1_bytes.
std::optional<Set1Key> set1_key(SDL_Scancode scancode) {
  for (const Entry& entry : kTable) {
    if (entry.scancode == scancode) return entry.key;
  }
  return std::nullopt;
}

// Returns the bytes in sending order, or an empty vector when the action sends nothing. Any action
// other than release is treated as a press for ordinary keys, so a held key repeats its make code.
std::vector<std::uint8_t> set1_bytes(SDL_Scancode scancode, KeyAction action) {
  const bool release = action == KeyAction::release;
  if (scancode == SDL_SCANCODE_PAUSE) {
    // Pause sends its whole make-and-break sequence on press and nothing on release; it has
    // no typematic repeat.
    if (action != KeyAction::press) return {};
    // The second half is the first with the break bit set: 0x1D becomes 0x9D and 0x45 becomes
    // 0xC5, while the 0xE1 prefix stays the same.
    return {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5};
  }
  if (scancode == SDL_SCANCODE_PRINTSCREEN) {
    // Print Screen comes with a fake left shift around it.
    if (release) return {0xE0, 0xB7, 0xE0, 0xAA};
    // The shift goes down before the key, and the release above undoes them in reverse order, 0xB7
    // and then 0xAA. A repeat also ends up here and sends all four bytes again.
    return {0xE0, 0x2A, 0xE0, 0x37};
  }
  const auto key = set1_key(scancode);
  // An unmapped key yields no bytes rather than an error.
  if (!key) return {};
  // A gives 0x1E on press and 0x9E on release. The cast is needed because the OR is computed as
  // int.
  const auto code = static_cast<std::uint8_t>(key->make | (release ? kBreakBit : 0));
  // The prefix goes out on press and release alike and does not take the break bit: releasing Up
  // gives 0xE0, 0xC8.
  if (key->extended) return {kExtendedPrefix, code};
  return {code};
}

}  // namespace vgaintro::host::window
