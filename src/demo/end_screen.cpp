/*
 * Composes the closing screen in memory as character and attribute pairs and returns a copy of the
 * finished cells. Drawing goes from back to front: backdrop, top bar, box with its shadow, then
 * separators and text, because later steps overwrite cells of earlier ones. Rows 23 and 24 keep
 * the constructor's blanks for the cursor.
 */
#include "demo/end_screen.hpp"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace vgaintro::demo {

namespace {

// CP437 characters.
constexpr std::uint8_t kLight = 0xB0, kMedium = 0xB1, kDark = 0xB2, kFull = 0xDB;
constexpr std::uint8_t kTopLeft = 0xC9, kHorizontal = 0xCD, kTopRight = 0xBB, kVertical = 0xBA;
constexpr std::uint8_t kBottomLeft = 0xC8, kBottomRight = 0xBC;
constexpr std::uint8_t kTeeLeft = 0xC7, kThin = 0xC4, kTeeRight = 0xB6;
constexpr std::uint8_t kUpperHalf = 0xDF;

// Attributes: background in the high nibble, foreground in the low.
constexpr std::uint8_t kPlain = 0x07;
constexpr std::uint8_t kBackdrop = 0x01;
constexpr std::uint8_t kShadow = 0x08;
constexpr std::uint8_t kBorder = 0x1B;
constexpr std::uint8_t kInside = 0x1F;
constexpr std::uint8_t kTitle = 0x1E;
constexpr std::uint8_t kSoft = 0x17;
constexpr std::uint8_t kCommand = 0x1A;

class Screen {
 public:
  Screen() {
    for (int row = 0; row < kTextRows; ++row) {
      for (int col = 0; col < kTextColumns; ++col) put(row, col, ' ', kPlain);
    }
  }
  // Positions off the grid are ignored; without the column test, column 80 would land in the first
  // cell of the next row. The character sits at an even index with its attribute right after it:
  // row 3, column 31 is cell 271, bytes 542 and 543.
  void put(int row, int col, std::uint8_t ch, std::uint8_t attr) {
    if (row < 0 || col < 0 || row >= kTextRows || col >= kTextColumns) return;
    cells_[(row * kTextColumns + col) * 2] = ch;
    cells_[(row * kTextColumns + col) * 2 + 1] = attr;
  }
  // Recolours a cell and keeps its character, which lets the shadow darken the backdrop's shade
  // pattern.
  void attr(int row, int col, std::uint8_t a) {
    if (row < 0 || col < 0 || row >= kTextRows || col >= kTextColumns) return;
    cells_[(row * kTextColumns + col) * 2 + 1] = a;
  }
  void text(int row, int col, std::string_view s, std::uint8_t a) {
    for (char ch : s) put(row, col++, static_cast<std::uint8_t>(ch), a);
  }
  // An odd remainder goes to the right: 17 characters start at (80 - 17) / 2 = 31 and leave 32
  // columns behind them. The cast keeps the subtraction signed, so overlong text starts left of
  // the grid and is clipped by put.
  void centred(int row, std::string_view s, std::uint8_t a) {
    text(row, (kTextColumns - static_cast<int>(s.size())) / 2, s, a);
  }
  const std::array<std::uint8_t, kTextColumns * kTextRows * 2>& cells() const { return cells_; }

 private:
  std::array<std::uint8_t, kTextColumns * kTextRows * 2> cells_{};
};

// Edges are inclusive: the box spans 68 columns with six free on each side, and its 66 inner
// columns hold the longest text line of 63.
constexpr int kBoxLeft = 6, kBoxRight = 73, kBoxTop = 2, kBoxBottom = 19;

void draw_box(Screen& s) {
  for (int row = kBoxTop; row <= kBoxBottom; ++row) {
    for (int col = kBoxLeft; col <= kBoxRight; ++col) {
      const bool top = row == kBoxTop, bottom = row == kBoxBottom;
      const bool left = col == kBoxLeft, right = col == kBoxRight;
      std::uint8_t ch = ' ';
      // These tests overwrite one another, so the corners must come last: at row 2, column 6 the
      // character goes from horizontal to vertical to the top left corner.
      if (top || bottom) ch = kHorizontal;
      if (left || right) ch = kVertical;
      if (top && left) ch = kTopLeft;
      if (top && right) ch = kTopRight;
      if (bottom && left) ch = kBottomLeft;
      if (bottom && right) ch = kBottomRight;
      s.put(row, col, ch, ch == ' ' ? kInside : kBorder);
    }
  }
  // The box casts its shadow on the backdrop, two cells right and one down.
  for (int row = kBoxTop + 1; row <= kBoxBottom + 1; ++row) {
    s.attr(row, kBoxRight + 1, kShadow);
    s.attr(row, kBoxRight + 2, kShadow);
  }
  for (int col = kBoxLeft + 2; col <= kBoxRight + 2; ++col) s.attr(kBoxBottom + 1, col, kShadow);
}

// Replaces a whole row of the box, borders included, so it has to run after draw_box.
void separator(Screen& s, int row) {
  s.put(row, kBoxLeft, kTeeLeft, kBorder);
  for (int col = kBoxLeft + 1; col < kBoxRight; ++col) s.put(row, col, kThin, kBorder);
  s.put(row, kBoxRight, kTeeRight, kBorder);
}

}  // namespace

std::array<std::uint8_t, kTextColumns * kTextRows * 2> demo_end_screen() {
  Screen s;
  // Backdrop of light shade down to the last row above the cursor.
  for (int row = 0; row < kFirstCursorRow - 1; ++row) {
    for (int col = 0; col < kTextColumns; ++col) s.put(row, col, kLight, kBackdrop);
  }
  // A shaded bar across the top, dark in the middle and fading out to both sides.
  constexpr std::uint8_t kRamp[] = {kLight, kMedium, kDark, kFull};
  for (int col = 0; col < kTextColumns; ++col) {
    const int from_edge = col < kTextColumns / 2 ? col : kTextColumns - 1 - col;
    // Eight columns per shade: columns 0 to 7 are light, 24 to 55 full. The middle reaches 39 / 8
    // = 4, which min holds to the last index, 3.
    s.put(0, col, kRamp[std::min(3, from_edge / 8)], 0x09);
  }
  draw_box(s);
  s.put(3, 28, kLight, kBorder);
  s.put(3, 29, kMedium, kBorder);
  s.put(3, 30, kDark, kBorder);
  s.centred(3, " V G A I N T R O ", kTitle);
  s.put(3, 48, kDark, kBorder);
  s.put(3, 49, kMedium, kBorder);
  s.put(3, 50, kLight, kBorder);
  s.centred(4, "the built-in demo intro", kBorder);
  separator(s, 5);
  s.centred(7, "Thanks for watching!", kTitle);
  s.centred(9, "Everything in this intro - the picture, the font, the path, the", kInside);
  s.centred(10, "message and this very screen - was made by vgaintro's own code.", kInside);
  s.centred(12, "Greetings to all VGA coders, pixel artists, tracker musicians", kSoft);
  s.centred(13, "and BBS sysops who kept the colour registers busy.", kSoft);
  separator(s, 15);
  s.text(16, 14, "Play it again :", kInside);
  s.text(16, 30, "vgaintro play", kCommand);
  s.text(17, 14, "Take it along :", kInside);
  s.text(17, 30, "vgaintro demo -o DEMO.EXE", kCommand);
  // A rainbow farewell under the box.
  constexpr std::string_view kFarewell = "-=*  SEE YOU IN THE NEXT INTRO  *=-";
  constexpr std::uint8_t kRainbow[] = {0x0C, 0x0E, 0x0A, 0x0B, 0x09, 0x0D};
  const int start = (kTextColumns - static_cast<int>(kFarewell.size())) / 2;
  for (std::size_t i = 0; i < kFarewell.size(); ++i) {
    // The 35 characters start at column 22; the colours repeat every six positions, and spaces use
    // one up too.
    s.put(21, start + static_cast<int>(i), static_cast<std::uint8_t>(kFarewell[i]),
          kRainbow[i % std::size(kRainbow)]);
  }
  for (int col = 0; col < kTextColumns; ++col) s.put(22, col, kUpperHalf, 0x01);
  return s.cells();
}

}  // namespace vgaintro::demo
