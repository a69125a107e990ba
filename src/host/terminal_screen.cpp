/*
 * Builds the text screen as one string of SGR colour sequences and UTF-8 characters, and finds how
 * many columns a terminal offers. The string grows row by row, with a colour sequence put in where
 * the attribute changes, and closes with relative cursor moves. Nothing is sent to a terminal
 * here: ansi_text_screen only returns the string, and the width reaches it as a parameter.
 */
#include "host/terminal_screen.hpp"

#include <sys/ioctl.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "io/decimal_number.hpp"
#include "render/cp437.hpp"
#include "render/text_mode.hpp"

namespace vgaintro::host {

namespace {

// SGR colour numbers run red-green-blue from bit 0; the VGA's run blue-green-red.
constexpr std::array<int, 8> kSgrOfVga = {0, 4, 2, 6, 1, 5, 3, 7};

// The leading 0 clears what the previous attribute set, so blink cannot carry over. Attribute 0x1E
// has foreground 6 with the bright bit and background 1, which gives 93 and 44.
std::string sgr(std::uint8_t attr) {
  const int fg = attr & 0x07;
  const bool bright = attr & 0x08;
  const int bg = (attr >> 4) & 0x07;
  std::string s = "\x1b[0;";
  if (attr & 0x80) s += "5;";
  s += std::to_string((bright ? 90 : 30) + kSgrOfVga[static_cast<std::size_t>(fg)]);
  s += ';';
  s += std::to_string(40 + kSgrOfVga[static_cast<std::size_t>(bg)]);
  s += 'm';
  return s;
}

}  // namespace

int terminal_columns(int fd) {
  // A reported width of 0 counts as unknown and falls through to COLUMNS.
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  if (const char* env = std::getenv("COLUMNS")) {
    if (const auto value = io::parse_decimal(env); value && *value > 0 && *value < 10'000) {
      return static_cast<int>(*value);
    }
  }
  return render::kTextColumns;
}

std::string ansi_text_screen(std::span<const std::uint8_t> cells, pc::TextCursor cursor,
                             int columns) {
  const int shown = std::clamp(columns, 1, render::kTextColumns);
  std::string out;
  out.reserve(32 * 1024);
  for (int row = 0; row < render::kTextRows; ++row) {
    // No attribute byte equals -1, so the first cell of a row emits its colours again after the
    // reset that ended the row before.
    int current = -1;
    for (int column = 0; column < shown; ++column) {
      const std::size_t at = static_cast<std::size_t>((row * render::kTextColumns + column) * 2);
      const std::uint8_t ch = at < cells.size() ? cells[at] : 0x20;
      const std::uint8_t attr = at + 1 < cells.size() ? cells[at + 1] : 0x07;
      if (attr != current) {
        out += sgr(attr);
        current = attr;
      }
      render::append_utf8(out, render::cp437_to_unicode(ch));
    }
    out += "\x1b[0m";
    // The last row ends without a line feed so that the terminal does not scroll past it.
    if (row + 1 < render::kTextRows) out += "\r\n";
  }
  // From the end of the last row to the presentation's cursor.
  out += '\r';
  const int up = render::kTextRows - 1 - std::min<int>(cursor.row, render::kTextRows - 1);
  // A zero move is left out because terminals take a count of 0 as 1.
  if (up > 0) out += "\x1b[" + std::to_string(up) + "A";
  const int right = std::min<int>(cursor.column, shown - 1);
  if (right > 0) out += "\x1b[" + std::to_string(right) + "C";
  return out;
}

}  // namespace vgaintro::host
