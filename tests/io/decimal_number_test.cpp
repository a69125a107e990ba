/*
 * Checks the strict parsing of decimal numbers, with and without bounds. parse_bounded_decimal
 * returns either a value or a fault text that quotes the input and names the allowed range;
 * parse_decimal just returns no value.
 */
#include "io/decimal_number.hpp"

#include <gtest/gtest.h>

namespace vgaintro::io {
namespace {

TEST(DecimalNumber, TakesDigitsOnlyWithinTheRange) {
  struct Case {
    const char* text;
    std::optional<std::uint64_t> value;  // within 0..1000
    const char* fault;
  };
  // Leading zeros are accepted, signs and spaces are not. Digits too large for 64 bits count as
  // out of range, not as a malformed number.
  const Case cases[] = {
      {"0", 0, ""},
      {"1000", 1000, ""},
      {"007", 7, ""},
      {"", std::nullopt, "is empty; give a whole number in 0..1000"},
      {"1001", std::nullopt, "'1001' is out of range; give a whole number in 0..1000"},
      {"-1", std::nullopt, "'-1' is not a whole number (digits 0-9 only)"},
      {"+1", std::nullopt, "'+1' is not a whole number"},
      {" 1", std::nullopt, "' 1' is not a whole number"},
      {"1 ", std::nullopt, "'1 ' is not a whole number"},
      {"1e3", std::nullopt, "'1e3' is not a whole number"},
      {"0x10", std::nullopt, "'0x10' is not a whole number"},
      {"1.0", std::nullopt, "'1.0' is not a whole number"},
      {"18446744073709551616", std::nullopt, "is out of range"},
      {"99999999999999999999999", std::nullopt, "is out of range"},
  };
  for (const Case& c : cases) {
    const BoundedNumber n = parse_bounded_decimal(c.text, 0, 1000);
    EXPECT_EQ(n.value, c.value) << c.text;
    EXPECT_NE(n.fault.find(c.fault), std::string::npos) << c.text << ": " << n.fault;
  }
  EXPECT_EQ(parse_bounded_decimal("0", 1, 16).fault,
            "'0' is out of range; give a whole number in 1..16");
  // 2^64 - 1 is the largest value that fits; one more must give no value instead of wrapping to 0.
  EXPECT_EQ(parse_decimal("18446744073709551615"), UINT64_MAX);
  EXPECT_EQ(parse_decimal("18446744073709551616"), std::nullopt);
}

}  // namespace
}  // namespace vgaintro::io
