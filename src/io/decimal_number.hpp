// The one rule for numbers typed by users (option values, retrace numbers in key lists):
// decimal digits only, no sign, no spaces, no other characters, no value beyond 64 bits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vgaintro::io {

// The value of `text`, or nothing when it breaks the rule.
std::optional<std::uint64_t> parse_decimal(std::string_view text);

// The value of `text` when it keeps the rule and lies in min..max; otherwise a message that says
// what is wrong, for the caller to put after the name of what was given, e.g. "'-1' is not a
// number; give 0..1000000000".
struct BoundedNumber {
  std::optional<std::uint64_t> value;
  std::string fault;  // empty when value is set
};
BoundedNumber parse_bounded_decimal(std::string_view text, std::uint64_t min, std::uint64_t max);

// "0..1000000000": the range as help texts and messages show it.
std::string range_text(std::uint64_t min, std::uint64_t max);

}  // namespace vgaintro::io
