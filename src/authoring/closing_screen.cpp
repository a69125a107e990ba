/*
 * Turns an ANSI file or a UTF-8 text into the 80 x 25 cells of a text screen, each a character
 * byte followed by an attribute byte. The ANSI route splits its input into characters, control
 * bytes and escape sequences and plays them in order on a screen object that holds the cursor and
 * the current colours, so a cell gets the colours in force when it is written. The text route uses
 * one attribute throughout. It throws an error with a byte offset for what does not fit, where the
 * ANSI route drops the rows below the screen and can report how many.
 */
#include "authoring/closing_screen.hpp"

#include <algorithm>
#include <vector>

#include "authoring/glyph_codes.hpp"

namespace vgaintro::authoring {

namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr std::uint8_t kDefaultAttribute = 0x07;
constexpr std::uint8_t kEscape = 0x1B;
constexpr std::uint8_t kSubstitute = 0x1A;

// ANSI colour numbers (red = 1, green = 2, ...) to VGA attribute colours (blue = 1, green = 2).
constexpr std::uint8_t kAnsiToVga[8] = {0, 4, 2, 6, 1, 5, 3, 7};

class AnsiScreen {
 public:
  AnsiScreen() {
    for (std::size_t i = 0; i < screen_.size(); i += 2) {
      screen_[i] = ' ';
      screen_[i + 1] = kDefaultAttribute;
    }
  }

  void put(std::uint8_t byte) {
    // The wrap waits for the next character. A row of exactly 80 characters leaves the column at
    // 80, and a CR LF after it moves down one row, not two.
    if (column_ >= kColumns) {
      column_ = 0;
      ++row_;
    }
    if (row_ < kRows) {
      const auto at = static_cast<std::size_t>((row_ * kColumns + column_) * 2);
      screen_[at] = byte;
      screen_[at + 1] = attribute();
    } else {
      // Nothing scrolls: characters below row 24 are dropped, and only the lowest row they reached
      // is kept, for rows_cut.
      lowest_row_ = std::max(lowest_row_, row_);
    }
    ++column_;
  }

  void control(std::uint8_t byte) {
    switch (byte) {
      case '\r':
        column_ = 0;
        break;
      case '\n':
        // Moves down without returning to column 0; that is left to '\r'. The cap keeps the row
        // number bounded however many line feeds come.
        row_ = std::min(row_ + 1, 10'000);
        break;
      case '\t':
        // Goes to the next multiple of 8 without writing cells, so column 10 becomes 16. Near the
        // edge it stops at column 79.
        column_ = std::min(kColumns - 1, (column_ / 8 + 1) * 8);
        break;
      case '\b':
        column_ = std::max(0, column_ - 1);
        break;
      default:
        put(byte);  // the other control bytes show as CP437 pictures
    }
  }

  void sequence(std::uint8_t final_byte, const std::vector<int>& params) {
    // A parameter that was left empty is stored as -1 and takes the fallback, just like one that
    // is absent.
    const auto param = [&](std::size_t i, int fallback) {
      return i < params.size() && params[i] >= 0 ? params[i] : fallback;
    };
    // A distance of 0 counts as 1 for the four cursor moves.
    const int n = std::max(1, param(0, 1));
    switch (final_byte) {
      case 'A':
        row_ = std::max(0, row_ - n);
        break;
      case 'B':
        row_ = std::min(row_ + n, 10'000);
        break;
      case 'C':
        column_ = std::min(kColumns - 1, column_ + n);
        break;
      case 'D':
        column_ = std::max(0, column_ - n);
        break;
      case 'H':
      case 'f':
        // Positions count from 1 in the file and from 0 here, so 5;10 becomes row 4, column 9. A 0
        // is treated as 1.
        row_ = std::clamp(param(0, 1), 1, 10'000) - 1;
        column_ = std::clamp(param(1, 1), 1, kColumns) - 1;
        break;
      case 's':
        saved_row_ = row_;
        saved_column_ = column_;
        break;
      case 'u':
        row_ = saved_row_;
        column_ = saved_column_;
        break;
      case 'J':
        // Only parameter 2 clears. The blanks take the current colours, not the default ones, and
        // the cursor goes to the top left.
        if (param(0, 0) == 2) {
          for (std::size_t i = 0; i < screen_.size(); i += 2) {
            screen_[i] = ' ';
            screen_[i + 1] = attribute();
          }
          row_ = column_ = 0;
        }
        break;
      case 'K':
        // The cursor may be below the screen, where there are no cells to clear.
        if (row_ < kRows) {
          for (int c = column_; c < kColumns; ++c) {
            const auto at = static_cast<std::size_t>((row_ * kColumns + c) * 2);
            screen_[at] = ' ';
            screen_[at + 1] = attribute();
          }
        }
        break;
      case 'm':
        // A sequence without parameters resets the colours. An empty parameter does the same
        // through the maximum, so ";31" resets first and then selects red.
        if (params.empty()) select(0);
        for (int p : params) select(std::max(p, 0));
        break;
      default:
        break;  // other sequences (modes, scrolling regions) do not change the cells
    }
  }

  [[nodiscard]] const TextScreen& screen() const { return screen_; }
  // Rows count from 0, so text that reached row 25 means one row was cut and row 27 means three.
  [[nodiscard]] int rows_cut() const { return lowest_row_ >= kRows ? lowest_row_ - kRows + 1 : 0; }

 private:
  void select(int p) {
    if (p == 0) {
      foreground_ = 7, background_ = 0, bright_ = false, blink_ = false;
    } else if (p == 1) {
      bright_ = true;
    } else if (p == 5) {
      blink_ = true;
    } else if (p == 22) {
      bright_ = false;
    } else if (p == 25) {
      blink_ = false;
    } else if (p >= 30 && p <= 37) {
      foreground_ = kAnsiToVga[p - 30];
    } else if (p == 39) {
      foreground_ = 7;
    } else if (p >= 40 && p <= 47) {
      background_ = kAnsiToVga[p - 40];
    } else if (p == 49) {
      background_ = 0;
    }
  }
  [[nodiscard]] std::uint8_t attribute() const {
    // Blink is bit 7, the background bits 4 to 6, brightness bit 3 and the foreground bits 0 to 2.
    // Bright red on blue, "1;31;44", gives 0x10 + 8 + 4 = 0x1C.
    return static_cast<std::uint8_t>((blink_ ? 0x80 : 0) | background_ << 4 | (bright_ ? 8 : 0) |
                                     foreground_);
  }

  TextScreen screen_{};
  int row_ = 0, column_ = 0, saved_row_ = 0, saved_column_ = 0, lowest_row_ = 0;
  int foreground_ = 7, background_ = 0;
  bool bright_ = false, blink_ = false;
};

}  // namespace

TextScreen screen_from_ansi(std::span<const std::uint8_t> file, int* rows_cut) {
  AnsiScreen screen;
  std::size_t i = 0;
  while (i < file.size()) {
    const std::uint8_t b = file[i];
    // The substitute byte ends the text, so data stored after it is not drawn.
    if (b == kSubstitute) break;
    if (b == kEscape && i + 1 < file.size() && file[i + 1] == '[') {
      i += 2;
      std::vector<int> params;
      int current = -1;
      // Parameters and intermediates end at the first byte from 40h to 7Eh.
      while (i < file.size() && (file[i] < 0x40 || file[i] > 0x7E)) {
        if (file[i] >= '0' && file[i] <= '9') {
          // The cap prevents overflow on a long run of digits. The step from -1 to 0 is made at
          // the first digit, so an empty parameter stays distinct from a written 0.
          current = std::min((current < 0 ? 0 : current) * 10 + (file[i] - '0'), 100'000);
        } else if (file[i] == ';') {
          params.push_back(current);
          current = -1;
        }
        ++i;
      }
      // Adds the last parameter, which has no ';' after it. With neither a digit nor a ';' the
      // list stays empty, which the 'm' case relies on.
      if (current >= 0 || !params.empty()) params.push_back(current);
      // A sequence cut off by the end of the file has no final byte and is dropped.
      if (i < file.size()) screen.sequence(file[i], params);
      ++i;
      continue;
    }
    // An escape byte that does not start a sequence is drawn as a character.
    if (b < 0x20 && b != kEscape) {
      screen.control(b);
    } else {
      screen.put(b);
    }
    ++i;
  }
  if (rows_cut != nullptr) *rows_cut = screen.rows_cut();
  return screen.screen();
}

TextScreen screen_from_text(std::string_view text, std::uint8_t attribute) {
  TextScreen screen{};
  for (std::size_t i = 0; i < screen.size(); i += 2) {
    screen[i] = ' ';
    screen[i + 1] = attribute;
  }
  int row = 0, column = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t start = i;
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80             ? 1
                               : (lead & 0xE0) == 0xC0 ? 2
                               : (lead & 0xF0) == 0xE0 ? 3
                                                       : 4;
    // The first byte gives the expected length, and the minimum keeps a character cut short at the
    // end inside the text. The slice must then decode to exactly one character.
    const auto chars = utf8_characters(text.substr(i, std::min(length, text.size() - i)));
    if (!chars || chars->size() != 1)
      throw ScreenTextError(start, "the text is not UTF-8; save it as UTF-8");
    i += length;
    const char32_t c = chars->front();
    if (c == '\r') continue;
    if (c == '\n') {
      ++row, column = 0;
      continue;
    }
    // Tested only when there is a character to place, so line breaks after row 25 do no harm.
    if (row >= kRows) {
      throw ScreenTextError(start, "the text has more than 25 lines; the screen has 25 rows");
    }
    if (column >= kColumns) {
      throw ScreenTextError(start,
                            "the line is longer than 80 characters; the screen has 80 columns");
    }
    // A tab becomes one space and takes one column; it does not move to a tab stop as in the ANSI
    // route.
    const auto code = c == '\t' ? std::optional<std::uint8_t>(' ') : cp437_code(c);
    if (!code) throw ScreenTextError(start, "code page 437 has no such character");
    const auto at = static_cast<std::size_t>((row * kColumns + column) * 2);
    screen[at] = *code;
    ++column;
  }
  return screen;
}

}  // namespace vgaintro::authoring
