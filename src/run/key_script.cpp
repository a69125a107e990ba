/*
 * Turns a text list of KEY@N items into keyboard bytes ordered by the retrace wait they belong to.
 * The parser cuts off one item at a time, splits it at the @, checks the number, then reads the
 * key as a raw byte or looks up its make code. Names go through two steps, from script name to PC
 * key name and from there to the make code. The first bad item throws, so a caller gets the
 * complete event list or none.
 */
#include "run/key_script.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <utility>

#include "io/decimal_number.hpp"
#include "pc/keyboard_keys.hpp"

namespace vgaintro::run {

namespace {

// The script's names of keys that are not a letter, a digit or f1..f10, and the PC's names of
// them.
struct NamedKey {
  std::string_view name;
  std::string_view code;
};

constexpr std::array<NamedKey, 10> kNamedKeys = {{
    {"esc", "Escape"},
    {"kp-", "NumpadSubtract"},
    {"kp+", "NumpadAdd"},
    {"space", "Space"},
    {"enter", "Enter"},
    {"tab", "Tab"},
    {"lshift", "ShiftLeft"},
    {"rshift", "ShiftRight"},
    {"ctrl", "ControlLeft"},
    {"alt", "AltLeft"},
}};

// The PC's name of the key the script names; empty for an unknown name.
std::string code_of(std::string_view name) {
  for (const NamedKey& k : kNamedKeys) {
    if (k.name == name) return std::string(k.code);
  }
  if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') {
    return std::string("Key") + static_cast<char>(name[0] - 'a' + 'A');
  }
  if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') return "Digit" + std::string(name);
  // f10 is tested by itself because the other function keys have one digit; f0 and f11 match
  // nothing. A plain f was already taken as a letter above.
  if (name == "f10" || (name.size() == 2 && name[0] == 'f' && name[1] >= '1' && name[1] <= '9')) {
    return "F" + std::string(name.substr(1));
  }
  return {};
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

std::optional<std::uint8_t> make_code_of(std::string_view name) {
  const pc::KeyboardKey* key = pc::keyboard_key(code_of(name));
  if (key == nullptr) return std::nullopt;
  return key->make;
}

std::string key_names() {
  return "esc, kp-, kp+, space, enter, tab, a..z, 0..9, lshift, rshift, ctrl, alt, f1..f10, "
         "or a raw byte 0xNN";
}

std::vector<KeyEvent> parse_key_script(std::string_view list) {
  struct Ordered {
    // The item number keeps the list order available as a tie-break after events have been spread
    // over two waits.
    KeyEvent event;
    std::size_t item;
  };
  std::vector<Ordered> events;
  std::size_t item_number = 0;
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    // Without a comma, find gives npos and substr takes the whole rest, so the last item needs no
    // separate case.
    const std::string_view item = trim(list.substr(0, comma));
    list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
    if (item.empty())
      throw KeyScriptError("has an empty item; write items as KEY@N separated by commas");

    // Only the ends of an item are trimmed; a space before the @ stays part of the key.
    const std::size_t at = item.rfind('@');
    const std::string quoted = "'" + std::string(item) + "'";
    if (at == std::string_view::npos) {
      throw KeyScriptError("item " + quoted + " has no @N; write it as KEY@N, e.g. esc@100");
    }
    const std::string_view key = item.substr(0, at);
    const std::string_view when = item.substr(at + 1);
    const io::BoundedNumber wait_number = io::parse_bounded_decimal(when, 0, kRetraceNumberLimit);
    if (!wait_number.value) {
      throw KeyScriptError("item " + quoted + " needs a retrace number after @: " +
                           (when.empty() ? "it " : "") + wait_number.fault);
    }
    const std::uint64_t wait = *wait_number.value;

    // Exactly two hex digits are required, so the conversion below cannot fail or exceed 255. A
    // raw byte gets no break code of its own.
    if (key.size() == 4 && key[0] == '0' && (key[1] == 'x' || key[1] == 'X') &&
        is_hex_digit(key[2]) && is_hex_digit(key[3])) {
      unsigned value = 0;
      std::from_chars(key.data() + 2, key.data() + 4, value, 16);
      events.push_back({KeyEvent{wait, static_cast<std::uint8_t>(value)}, item_number});
    } else if (const auto make = make_code_of(key)) {
      events.push_back({KeyEvent{wait, *make}, item_number});
      // In set 1 the break code is the make code with bit 7 set: a make code of 01h at wait 100 is
      // followed by 81h at wait 101.
      events.push_back({KeyEvent{wait + 1, static_cast<std::uint8_t>(*make | 0x80)}, item_number});
    } else {
      throw KeyScriptError("has an unknown key '" + std::string(key) + "' in " + quoted + "; use " +
                           key_names());
    }
    ++item_number;
  }
  // Break codes can land among later items' events, so push order is not delivery order. For
  // a@5,b@4,c@5 the result is b down at 4, then a down, b up, c down at 5, then a up, c up at 6.
  std::stable_sort(events.begin(), events.end(), [](const Ordered& a, const Ordered& b) {
    return std::pair(a.event.wait_index, a.item) < std::pair(b.event.wait_index, b.item);
  });
  std::vector<KeyEvent> out;
  out.reserve(events.size());
  for (const Ordered& o : events) out.push_back(o.event);
  return out;
}

}  // namespace vgaintro::run
