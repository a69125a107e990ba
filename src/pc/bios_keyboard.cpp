// The BIOS keyboard: the interrupt 9 handler that turns set-1 scan codes into keys in the
// 15-key buffer of the BIOS data area and keeps the shift flags, and the INT 16h services.
#include <array>

#include "pc/bios_data_area.hpp"
#include "pc/pc.hpp"
#include "pc/ports.hpp"

namespace vgaintro::pc {

namespace {

constexpr std::uint8_t kPrefixE0 = 0xE0;
constexpr std::uint8_t kPrefixE1 = 0xE1;
constexpr std::uint8_t kReleaseBit = 0x80;

enum : std::uint8_t {
  kScanCtrl = 0x1D,
  kScanLeftShift = 0x2A,
  kScanRightShift = 0x36,
  kScanAlt = 0x38,
  kScanCapsLock = 0x3A,
  kScanNumLock = 0x45,
  kScanScrollLock = 0x46,
  kScanKeypadFirst = 0x47,
  kScanKeypadLast = 0x53,
  kScanKeypadMinus = 0x4A,
  kScanKeypadPlus = 0x4E,
  kScanInsert = 0x52,
};

struct KeyChars {
  char normal;
  char shifted;
};

// Characters of the set-1 make codes 00h..39h on a US keyboard; 0 where the key gives none.
constexpr std::array<KeyChars, 0x3A> kMain = {{
    {0, 0},       {0x1B, 0x1B}, {'1', '!'}, {'2', '@'}, {'3', '#'}, {'4', '$'},  {'5', '%'},
    {'6', '^'},   {'7', '&'},   {'8', '*'}, {'9', '('}, {'0', ')'}, {'-', '_'},  {'=', '+'},
    {0x08, 0x08}, {0x09, 0},    {'q', 'Q'}, {'w', 'W'}, {'e', 'E'}, {'r', 'R'},  {'t', 'T'},
    {'y', 'Y'},   {'u', 'U'},   {'i', 'I'}, {'o', 'O'}, {'p', 'P'}, {'[', '{'},  {']', '}'},
    {0x0D, 0x0D}, {0, 0},       {'a', 'A'}, {'s', 'S'}, {'d', 'D'}, {'f', 'F'},  {'g', 'G'},
    {'h', 'H'},   {'j', 'J'},   {'k', 'K'}, {'l', 'L'}, {';', ':'}, {'\'', '"'}, {'`', '~'},
    {0, 0},       {'\\', '|'},  {'z', 'Z'}, {'x', 'X'}, {'c', 'C'}, {'v', 'V'},  {'b', 'B'},
    {'n', 'N'},   {'m', 'M'},   {',', '<'}, {'.', '>'}, {'/', '?'}, {0, 0},      {'*', '*'},
    {0, 0},       {' ', ' '},
}};

// The keypad from 47h to 53h with num lock on (or shift held).
constexpr std::array<char, 13> kKeypadDigits = {'7', '8', '9', '-', '4', '5', '6',
                                                '+', '1', '2', '3', '0', '.'};

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The key word (scan code high, character low) for a make code, or 0xFFFF for none.
std::uint16_t key_word(std::uint8_t scan, bool extended, std::uint8_t flags) {
  const bool shift = flags & (bda::kLeftShift | bda::kRightShift);
  const bool ctrl = flags & bda::kCtrl;
  const bool alt = flags & bda::kAlt;
  const auto word = [scan](int ch) { return static_cast<std::uint16_t>(scan << 8 | (ch & 0xFF)); };
  if (extended) {
    if (scan == 0x1C) return word(0x0D);  // keypad enter
    if (scan == 0x35) return word('/');   // keypad slash
    return word(0);                       // the grey cursor and editing keys
  }
  if (scan >= kScanKeypadFirst && scan <= kScanKeypadLast) {
    if (scan == kScanKeypadMinus) return word('-');
    if (scan == kScanKeypadPlus) return word('+');
    const bool digits = static_cast<bool>(flags & bda::kNumLock) != shift;
    return word(digits && !alt ? kKeypadDigits[scan - kScanKeypadFirst] : 0);
  }
  if (scan < kMain.size()) {
    const KeyChars k = kMain[scan];
    if (k.normal == 0 && k.shifted == 0) return 0xFFFF;
    if (alt) return word(0);
    char ch = shift ? k.shifted : k.normal;
    if (is_letter(ch) && (flags & bda::kCapsLock)) ch = static_cast<char>(ch ^ 0x20);
    if (ctrl) return is_letter(ch) ? word(ch & 0x1F) : word(0);
    return word(ch);
  }
  return word(0);  // function keys and the rest: no character
}

}  // namespace

void Pc::bios_keyboard_handler() {
  const std::uint8_t code = in8(kKeyboardData);
  std::uint8_t flags = read_linear(bda::kShiftFlags);
  std::uint8_t status3 = read_linear(bda::kKeyboardStatus3);
  const bool extended = status3 & bda::kLastWasE0;
  status3 = static_cast<std::uint8_t>(status3 & ~bda::kLastWasE0);
  if (code == kPrefixE0) status3 |= bda::kLastWasE0;

  const bool release = code & kReleaseBit;
  const auto scan = static_cast<std::uint8_t>(code & ~kReleaseBit);
  const auto hold = [&](std::uint8_t bit) {
    flags =
        release ? static_cast<std::uint8_t>(flags & ~bit) : static_cast<std::uint8_t>(flags | bit);
  };
  const auto toggle = [&](std::uint8_t bit) {
    if (!release) flags ^= bit;
  };

  if (code == kPrefixE0 || code == kPrefixE1) {
    // a prefix: the next byte is read with it
  } else if (scan == kScanLeftShift || scan == kScanRightShift) {
    // E0-prefixed shifts are the fake shifts some keyboards send around grey keys.
    if (!extended) hold(scan == kScanLeftShift ? bda::kLeftShift : bda::kRightShift);
  } else if (scan == kScanCtrl) {
    hold(bda::kCtrl);
  } else if (scan == kScanAlt) {
    hold(bda::kAlt);
  } else if (scan == kScanCapsLock) {
    toggle(bda::kCapsLock);
  } else if (scan == kScanNumLock && !extended) {
    toggle(bda::kNumLock);
  } else if (scan == kScanScrollLock && !extended) {
    toggle(bda::kScrollLock);
  } else if (!release) {
    if (scan == kScanInsert) flags ^= bda::kInsert;
    const std::uint16_t key = key_word(scan, extended, flags);
    if (key != 0xFFFF) {
      const auto head = static_cast<std::uint16_t>(read16(FarPtr{0x40, 0x1A}));
      const auto tail = static_cast<std::uint16_t>(read16(FarPtr{0x40, 0x1C}));
      auto next = static_cast<std::uint16_t>(tail + 2);
      if (next == bda::kKeyboardBufferEnd) next = bda::kKeyboardBufferStart;
      if (next != head) {  // a full buffer drops the key
        write16(FarPtr{0x40, tail}, key);
        write16(FarPtr{0x40, 0x1C}, next);
      }
    }
  }
  write_linear(bda::kShiftFlags, flags);
  write_linear(bda::kKeyboardStatus3, status3);

  // Acknowledge the byte to the keyboard logic, then end the interrupt.
  const std::uint8_t control = in8(kSystemControlB);
  out8(kSystemControlB, static_cast<std::uint8_t>(control | kKeyboardAcknowledge));
  out8(kSystemControlB, control);
  out8(kPicCommand, kNonSpecificEoi);
}

void Pc::int16(Registers& r) {
  const FarPtr head_at{0x40, 0x1A};
  const FarPtr tail_at{0x40, 0x1C};
  const std::uint16_t head = read16(head_at);
  const std::uint16_t tail = read16(tail_at);
  switch (r.ah()) {
    case 0x00:
    case 0x10:
      // The real service waits for a key; time passes only at retrace waits here, so an empty
      // buffer gives 0 at once. The presentation asks only after a key was reported.
      if (head == tail) {
        r.ax = 0;
        break;
      }
      r.ax = read16(FarPtr{0x40, head});
      {
        auto next = static_cast<std::uint16_t>(head + 2);
        if (next >= bda::kKeyboardBufferEnd) next = bda::kKeyboardBufferStart;
        write16(head_at, next);
      }
      break;
    case 0x01:
    case 0x11:
      ++key_status_checks_;
      r.zero_flag = head == tail;
      if (!r.zero_flag) r.ax = read16(FarPtr{0x40, head});
      break;
    case 0x02:
      r.set_al(read_linear(bda::kShiftFlags));
      break;
    default:
      break;
  }
}

}  // namespace vgaintro::pc
