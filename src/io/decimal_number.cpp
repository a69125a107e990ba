/*
 * Checks the characters first and converts afterwards, so a parse failure past the digit check can
 * only mean overflow; the bounded form relies on this to word its messages.
 */
#include "io/decimal_number.hpp"

#include <charconv>

namespace vgaintro::io {

std::optional<std::uint64_t> parse_decimal(std::string_view text) {
  if (text.empty()) return std::nullopt;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // 18446744073709551616, one above the largest 64-bit value, fails here.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string range_text(std::uint64_t min, std::uint64_t max) {
  return std::to_string(min) + ".." + std::to_string(max);
}

BoundedNumber parse_bounded_decimal(std::string_view text, std::uint64_t min, std::uint64_t max) {
  const std::string quoted = "'" + std::string(text) + "'";
  const std::string give = "give a whole number in " + range_text(min, max);
  if (text.empty()) return {std::nullopt, "is empty; " + give};
  bool digits_only = true;
  for (const char c : text) digits_only &= c >= '0' && c <= '9';
  if (!digits_only) {
    return {std::nullopt, quoted + " is not a whole number (digits 0-9 only); " + give};
  }
  const std::optional<std::uint64_t> value = parse_decimal(text);
  // An empty `value` means overflow at this point, reported like a breach of the range: with
  // 1..50, both 51 and a 30-digit number are out of range.
  if (!value || *value > max || *value < min) {
    return {std::nullopt, quoted + " is out of range; " + give};
  }
  return {value, {}};
}

}  // namespace vgaintro::io
