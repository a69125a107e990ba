/*
 * Checks how an 80 by 25 text screen becomes a 720 by 400 picture of colour register numbers. Most
 * tests fill a TextScreen by hand, pair it with a font of known dots and a blink phase, and read
 * single dots of the composed picture. Blink phases are also tested on their own as a function of
 * the frame count. The last test captures the cells and cursor from an emulated PC, where both are
 * taken relative to the display's start address.
 */
#include "render/text_mode.hpp"

#include <gtest/gtest.h>

#include "pc/default_palettes.hpp"
#include "pc/ports.hpp"
#include "pc/registers.hpp"

namespace vgaintro::render {
namespace {

// A font whose glyph rows are the given dots for every character.
TextFont uniform_font(std::uint8_t dots) {
  // With the same dots in every glyph, a test does not depend on which character a cell holds.
  TextFont f;
  for (auto& g : f.glyphs) g.fill(dots);
  return f;
}

// Cells are pairs of character and attribute, so the loop steps by two and fills the screen with
// spaces in one attribute.
TextScreen blank_screen(std::uint8_t attribute = 0x07) {
  TextScreen s;
  for (std::size_t i = 0; i < s.cells.size(); i += 2) {
    s.cells[i] = 0x20;
    s.cells[i + 1] = attribute;
  }
  s.cursor_start = 0x20;  // cursor off unless a test wants it
  return s;
}

std::uint8_t dot(const IndexedScreen& s, int x, int y) {
  return s.pixels[static_cast<std::size_t>(y * s.width + x)];
}

void put(TextScreen& s, int column, int row, std::uint8_t ch, std::uint8_t attr) {
  // Two bytes per cell: column 2 of row 1 is at (80 + 2) * 2 = 164.
  const auto at = static_cast<std::size_t>((row * kTextColumns + column) * 2);
  s.cells[at] = ch;
  s.cells[at + 1] = attr;
}

TEST(TextMode, ComposesEightyByTwentyFiveCellsOfNineBySixteenDots) {
  const auto s = compose_text_mode(blank_screen(), uniform_font(0), BlinkPhase{});
  EXPECT_EQ(s.width, 720);
  EXPECT_EQ(s.height, 400);
  EXPECT_EQ(s.pixels.size(), 720u * 400u);
}

TEST(TextMode, NinthDotRepeatsTheEighthOnlyForLineDrawingCharacters) {
  TextScreen screen = blank_screen();
  // BFh and E0h lie just outside the range C0h to DFh whose eighth dot is repeated; C0h and DFh
  // are its ends.
  const std::uint8_t chars[] = {0xBF, 0xC0, 0xC4, 0xDF, 0xE0, 0x41};
  for (int i = 0; i < 6; ++i) put(screen, i, 0, chars[i], 0x0F);
  // 01h lights the eighth dot alone, so the ninth can be lit only by repetition.
  const auto s = compose_text_mode(screen, uniform_font(0x01), BlinkPhase{});
  const std::uint8_t fg = pc::kTextColourRegisters[0x0F];
  const std::uint8_t bg = pc::kTextColourRegisters[0];
  const bool repeats[] = {false, true, true, true, false, false};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(dot(s, i * 9 + 7, 3), fg) << std::hex << int{chars[i]};
    EXPECT_EQ(dot(s, i * 9 + 8, 3), repeats[i] ? fg : bg) << std::hex << int{chars[i]};
    EXPECT_EQ(dot(s, i * 9 + 0, 3), bg);
  }
}

TEST(TextMode, GlyphDotsRunFromBitSevenAtTheLeft) {
  TextScreen screen = blank_screen();
  TextFont font{};
  font.glyphs['x'][5] = 0b1010'0001;
  put(screen, 2, 1, 'x', 0x07);
  const auto s = compose_text_mode(screen, font, BlinkPhase{});
  const std::uint8_t fg = pc::kTextColourRegisters[7];
  const std::uint8_t expected[9] = {fg, 0, fg, 0, 0, 0, 0, fg, 0};
  // Column 2 starts at x = 2 * 9 = 18 and row 1 at y = 16. The bits of A1h light dots 0, 2 and 7;
  // dot 8 stays dark because 'x' is no line-drawing character.
  for (int x = 0; x < 9; ++x) EXPECT_EQ(dot(s, 18 + x, 16 + 5), expected[x]) << x;
  EXPECT_EQ(dot(s, 18, 16 + 4), 0);
}

TEST(TextMode, AttributesPickSixteenForegroundAndEightBackgroundColourRegisters) {
  // The low four bits pick the foreground and bits 4 to 6 the background, both through the text
  // colour registers: 6Eh gives colour 14 in register 3Eh on colour 6 in register 14h.
  const struct {
    std::uint8_t attr;
    std::uint8_t fg_register, bg_register;
  } cases[] = {
      {0x07, 0x07, 0x00}, {0x1F, 0x3F, 0x01}, {0x4E, 0x3E, 0x04}, {0x6E, 0x3E, 0x14},
      {0x70, 0x00, 0x07}, {0x08, 0x38, 0x00}, {0xF9, 0x39, 0x07}};  // bit 7 blinks instead of
                                                                    // brightening the background
  for (const auto& c : cases) {
    // F0h lights dots 0 to 3, so x = 0 shows the foreground and x = 5 the background.
    const auto s = compose_text_mode(blank_screen(c.attr), uniform_font(0xF0), BlinkPhase{});
    EXPECT_EQ(dot(s, 0, 0), c.fg_register) << std::hex << int{c.attr};
    EXPECT_EQ(dot(s, 5, 0), c.bg_register) << std::hex << int{c.attr};
  }
}

TEST(TextMode, BlinkingCharactersVanishIntoTheirBackgroundInTheOffPhase) {
  TextScreen screen = blank_screen();
  // 9Eh and 1Eh differ in bit 7 alone, the blink bit; both mean register 3Eh on 01h.
  put(screen, 0, 0, 'A', 0x9E);
  put(screen, 1, 0, 'A', 0x1E);
  // The first member of BlinkPhase is the cursor, the second the characters.
  const auto off = compose_text_mode(screen, uniform_font(0xFF), BlinkPhase{true, false});
  const auto on = compose_text_mode(screen, uniform_font(0xFF), BlinkPhase{true, true});
  EXPECT_EQ(dot(off, 3, 3), 0x01);
  EXPECT_EQ(dot(on, 3, 3), 0x3E);
  EXPECT_EQ(dot(off, 9 + 3, 3), 0x3E);  // not blinking
}

TEST(TextMode, CursorCoversItsScanLinesInTheCellsForegroundWhileOn) {
  TextScreen screen = blank_screen(0x1A);
  // The location counts cells, not bytes: 23 * 80 + 5 = 1,845 is column 5 of row 23.
  screen.cursor_location = 23 * 80 + 5;
  screen.cursor_start = 0x0D;
  screen.cursor_end = 0x0E;
  const auto on = compose_text_mode(screen, uniform_font(0), BlinkPhase{true, true});
  const auto off = compose_text_mode(screen, uniform_font(0), BlinkPhase{false, true});
  const int x0 = 5 * 9, y0 = 23 * 16;
  for (int x = 0; x < 9; ++x) {
    EXPECT_EQ(dot(on, x0 + x, y0 + 12), 0x01);
    EXPECT_EQ(dot(on, x0 + x, y0 + 13), 0x3A);
    EXPECT_EQ(dot(on, x0 + x, y0 + 14), 0x3A);
    EXPECT_EQ(dot(on, x0 + x, y0 + 15), 0x01);
    EXPECT_EQ(dot(off, x0 + x, y0 + 13), 0x01);
  }
}

TEST(TextMode, CursorIsHiddenByBitFiveOrAStartBelowItsEnd) {
  // 2Dh is 0Dh with bit 5 set, which turns the cursor off. A start after the end hides it too,
  // while equal values leave a cursor one line high.
  const struct {
    std::uint8_t start, end;
    bool shown;
  } cases[] = {{0x0D, 0x0E, true},
               {0x2D, 0x0E, false},
               {0x0E, 0x0D, false},
               {0x00, 0x0F, true},
               {0x0F, 0x0F, true}};
  for (const auto& c : cases) {
    TextScreen screen = blank_screen();
    screen.cursor_location = 0;
    screen.cursor_start = c.start;
    screen.cursor_end = c.end;
    const auto s = compose_text_mode(screen, uniform_font(0), BlinkPhase{});
    // Attribute 07h has background register 0, so a dot other than zero can come only from the
    // cursor.
    EXPECT_EQ(dot(s, 4, c.end & 0x1F) != 0, c.shown) << std::hex << int{c.start} << int{c.end};
  }
}

TEST(TextMode, BlinkPhasesFollowTheFrameCount) {
  // The cursor changes every 8 frames and blinking characters every 16, so the pattern repeats
  // after 32. At frame 24 both are off: 24 / 8 = 3 and 24 / 16 = 1 are odd.
  const struct {
    std::uint64_t frame;
    bool cursor, characters;
  } cases[] = {{0, true, true},   {7, true, true},    {8, false, true},   {15, false, true},
               {16, true, false}, {24, false, false}, {31, false, false}, {32, true, true}};
  for (const auto& c : cases) {
    const BlinkPhase p = blink_phase_at(c.frame);
    EXPECT_EQ(p.cursor_on, c.cursor) << c.frame;
    EXPECT_EQ(p.characters_on, c.characters) << c.frame;
  }
}

TEST(TextMode, CaptureReadsCellsAndCursorRegistersFromTheStartAddress) {
  pc::Pc pc;  // text mode 03h, as DOS leaves it
  pc.write8(pc::FarPtr{0xB800, 0}, 'H');
  pc.write8(pc::FarPtr{0xB800, 1}, 0x4F);
  pc::Registers r;
  r.set_ah(0x02);
  // INT 10h function 02h takes the row in DH and the column in DL.
  r.dx = static_cast<std::uint16_t>(23 << 8 | 7);
  pc.int10(r);
  TextScreen s = capture_text_screen(pc);
  EXPECT_EQ(s.cells[0], 'H');
  EXPECT_EQ(s.cells[1], 0x4F);
  EXPECT_EQ(s.cells[2], 0x20);
  EXPECT_EQ(s.cursor_location, 23 * 80 + 7);
  EXPECT_EQ(s.cursor_start, 0x0D);
  EXPECT_EQ(s.cursor_end, 0x0E);

  // A 16-bit write to the index port sends the low byte as the register number and the high byte
  // as its value, here a start address of 1.
  pc.out16(pc::kCrtcIndex, static_cast<std::uint16_t>(0x01 << 8 | pc::kCrtcStartAddressLow));
  s = capture_text_screen(pc);
  EXPECT_EQ(s.cells[0], 0x20);  // the display now starts one cell on
  // The cursor has not moved in video memory; its location drops by one because it is counted from
  // the new start.
  EXPECT_EQ(s.cursor_location, 23 * 80 + 6);
}

}  // namespace
}  // namespace vgaintro::render
