/*
 * Checks the translation between message bytes and their readable markup in both directions.
 * spell_text turns bytes into markup and parse_markup turns markup back into bytes, along with the
 * source offset of each one. The parser gets its character mapping as a function, so the tests
 * hand it small mappings of their own. Failures arrive as MarkupError, whose offset and message
 * are both checked.
 */
#include "image/message_markup.hpp"

#include <gtest/gtest.h>

#include "image/named_values.hpp"

namespace vgaintro::image::markup {
namespace {

// Maps characters below 0x80 to themselves. Anything else has no code, which the parser reports as
// "no glyph code".
std::optional<std::uint8_t> ascii(char32_t c) {
  if (c < 0x80) return static_cast<std::uint8_t>(c);
  return std::nullopt;
}

TEST(MessageMarkup, EveryByteSpelledParsesBackToItself) {
  std::vector<std::uint8_t> text;
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would never
  // end.
  for (int b = 0; b < 256; ++b) {
    text.push_back(static_cast<std::uint8_t>(b));
    for (int k = 0; k < operand_count(static_cast<std::uint8_t>(b)); ++k) {
      text.push_back(static_cast<std::uint8_t>(255 - b - k));  // operands of any value
    }
  }
  text.push_back(CMD_RESTART);
  // spell_text stops at the first restart (0xE7 itself); spell the rest after it too.
  std::string markup;
  std::size_t at = 0;
  // Each call reports in `used` how many bytes it spelled, and the next call starts behind them.
  // The joined pieces are then parsed in one go.
  while (at < text.size()) {
    std::size_t used = 0;
    markup += spell_text(std::span(text).subspan(at), &used);
    at += used;
  }
  EXPECT_EQ(parse_markup(markup, ascii).bytes, text);
}

TEST(MessageMarkup, BracesAreDoubledAndLineBreaksAreNotPartOfTheMessage) {
  const std::vector<std::uint8_t> text{'{', 'A', '}', CMD_FASTER};
  EXPECT_EQ(spell_text(text), "{{A}}{FASTER}");
  EXPECT_EQ(parse_markup("{{A\r\n}}{FASTER}\n", ascii).bytes, text);
}

TEST(MessageMarkup, ParsedBytesKnowWhereTheyWereWritten) {
  const ParsedMarkup p = parse_markup("A\n{CYCLE 32..48 delay 2}", ascii);
  EXPECT_EQ(p.bytes, (std::vector<std::uint8_t>{'A', CMD_CYCLE_ADD, 32, 48, 2}));
  // Offsets count source bytes: 'A' is at 0, the command byte maps to its brace at 2, and the
  // operands map to the first digits of 32, 48 and 2.
  EXPECT_EQ(p.source_offsets, (std::vector<std::size_t>{0, 2, 9, 13, 22}));
}

TEST(MessageMarkup, ErrorsPointAtTheFaultyPart) {
  struct Case {
    const char* source;
    std::size_t offset;
    const char* message;
  };
  // An unknown name is reported behind its brace, so NOPE is at 3, while empty braces are reported
  // at the brace itself.
  const Case cases[] = {
      {"AB{NOPE}", 3, "unknown command 'NOPE'"},
      {"{CYCLE 1..300 delay 2}", 10, "expected the end colour"},
      {"{COPY 1..3 from 4}", 11, "expected 'to'"},
      {"{FASTER 2}", 8, "takes no operands"},
      {"{}", 0, "empty braces"},
      {"x}", 1, "a lone '}'"},
      {"\xFF", 0, "not UTF-8"},
      {"\xC3", 0, "ends inside a UTF-8 character"},
      {"\xC3\xA9", 0, "no glyph code"},
      {"{300}", 1, "one number 0..255"},
  };
  for (const Case& c : cases) {
    try {
      parse_markup(c.source, ascii);
      ADD_FAILURE() << c.source;
    } catch (const MarkupError& e) {
      EXPECT_EQ(e.offset(), c.offset) << c.source;
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// A character whose glyph code is a command code would run that command where it stands.
TEST(MessageMarkup, ACharacterWhoseCodeIsACommandCodeIsRefused) {
  const auto with_superscript_two = [](char32_t c) -> std::optional<std::uint8_t> {
    if (c == U'\u00B2') return CMD_PALETTE_COPY;  // where code page 437 puts it
    return ascii(c);
  };
  try {
    parse_markup("/6\xC2\xB2/3", with_superscript_two);
    ADD_FAILURE() << "no error";
  } catch (const MarkupError& e) {
    // The offset is that of the first byte of the two-byte character, after '/' and '6'.
    EXPECT_EQ(e.offset(), 2u);
    EXPECT_NE(std::string(e.what()).find("reads as a command"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace vgaintro::image::markup
