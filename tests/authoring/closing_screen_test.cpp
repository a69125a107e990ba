/*
 * Feeds short ANSI art and plain text to the readers of the closing screen and checks which
 * character and attribute bytes end up in which cells. The ANSI tests pass their string through a
 * byte view, the plain text test hands it over directly, and both look at the result by row and
 * column. Besides the ordinary cases they cover the edges: wrapping, rows below the screen, absurd
 * cursor moves and text that does not fit.
 */
#include "authoring/closing_screen.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vgaintro::authoring {
namespace {

// Only a view: the string must outlive every use of the result.
std::span<const std::uint8_t> bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Row and column count from 0 (0..24 and 0..79), while ANSI positions count from 1. Row 3, column
// 10 is cell(s, 2, 9), at byte (2 x 80 + 9) x 2 = 338: the character, then its attribute.
std::pair<std::uint8_t, std::uint8_t> cell(const TextScreen& s, int row, int column) {
  const auto at = static_cast<std::size_t>((row * 80 + column) * 2);
  return {s[at], s[at + 1]};
}

TEST(AnsiScreen, ColoursCursorMovesAndWrapBecomeCells) {
  const std::string ans =
      "A\x1b[1;31;44mB\x1b[0m"         // bright red on blue
      "\x1b[3;10HC"                    // row 3, column 10 (1-based)
      "\x1b[2CD\x1b[5DE"               // forward 2, back 5
      "\r\nF\x1b[s\x1b[10;1HG\x1b[uH"  // save, move, restore
      "\x1b[5;80HIJ"                   // the 80th column, then wrap to the next row
      "\x1b[5mK";                      // blink: the attribute's top bit
  const TextScreen s = screen_from_ansi(bytes(ans));
  EXPECT_EQ(cell(s, 0, 0), (std::pair<std::uint8_t, std::uint8_t>{'A', 0x07}));
  // Blue (1) is in the high four bits, and red (4) plus 8 for bright in the low ones.
  EXPECT_EQ(cell(s, 0, 1), (std::pair<std::uint8_t, std::uint8_t>{'B', 0x1C}));
  EXPECT_EQ(cell(s, 2, 9).first, 'C');
  // After C the cursor is at column 10, and two forward makes 12. D moves it to 13, and five back
  // gives 8 for E.
  EXPECT_EQ(cell(s, 2, 12).first, 'D');
  EXPECT_EQ(cell(s, 2, 8).first, 'E');
  EXPECT_EQ(cell(s, 3, 0).first, 'F');
  EXPECT_EQ(cell(s, 9, 0).first, 'G');
  EXPECT_EQ(cell(s, 3, 1).first, 'H');
  EXPECT_EQ(cell(s, 4, 79).first, 'I');
  EXPECT_EQ(cell(s, 5, 0).first, 'J');
  EXPECT_EQ(cell(s, 5, 1), (std::pair<std::uint8_t, std::uint8_t>{'K', 0x87}));
  EXPECT_EQ(cell(s, 24, 79), (std::pair<std::uint8_t, std::uint8_t>{' ', 0x07}));
}

TEST(AnsiScreen, StopsAtTheSauceRecordAndCutsRowsBelowTheScreen) {
  std::string ans = "X";
  for (int i = 0; i < 30; ++i) ans += "\r\nrow";
  ans +=
      "\x1a"
      "SAUCE00 title that must not show";
  int cut = 0;
  const TextScreen s = screen_from_ansi(bytes(ans), &cut);
  // X takes row 0 and the thirty lines rows 1 to 30. The screen ends at row 24, so rows 25 to 30
  // are cut.
  EXPECT_EQ(cut, 6);
  EXPECT_EQ(cell(s, 24, 0).first, 'r');
  // Steps over the attributes. The only capital S in the input is in the record after the 1Ah
  // byte.
  for (std::size_t i = 0; i < s.size(); i += 2) EXPECT_NE(s[i], 'S');
}

TEST(AnsiScreen, HostileSequencesStayInsideTheScreen) {
  const std::string ans =
      "\x1b[99999;99999H!\x1b[99999A\x1b[99999D?\x1b[" + std::string(5000, '9') + "C.";
  const TextScreen s = screen_from_ansi(bytes(ans));
  // Oversized moves stop at the edges, so up and left from the far corner end at the top left.
  EXPECT_EQ(cell(s, 0, 0).first, '?');
}

TEST(TextScreen, LinesBecomeRowsInOneColourAndFaultsNameTheirPlace) {
  const TextScreen s = screen_from_text("Hi \xE2\x98\xBC\nthere", 0x1E);
  EXPECT_EQ(cell(s, 0, 3), (std::pair<std::uint8_t, std::uint8_t>{0x0F, 0x1E}));  // sun, CP437 0Fh
  EXPECT_EQ(cell(s, 1, 0), (std::pair<std::uint8_t, std::uint8_t>{'t', 0x1E}));
  EXPECT_EQ(cell(s, 24, 79), (std::pair<std::uint8_t, std::uint8_t>{' ', 0x1E}));
  try {
    screen_from_text("ok\n" + std::string(81, 'x'), 7);
    FAIL();
  } catch (const ScreenTextError& e) {
    // Three bytes for "ok" and its newline, then the 80 that fit: the fault is at the first x too
    // many.
    EXPECT_EQ(e.offset(), 3u + 80u);
  }
  EXPECT_THROW(screen_from_text(std::string(26, '\n') + "x", 7), ScreenTextError);
  EXPECT_THROW(screen_from_text("\xE2\x82\xAC", 7), ScreenTextError);  // the euro sign: not CP437
}

}  // namespace
}  // namespace vgaintro::authoring
