/*
 * Checks the string ansi_text_screen returns for a text screen of 80 by 25 cells. The tests build
 * their cells with screen_of and place a cursor. The earlier ones compare parts of the string
 * itself: the leading colour sequence, one whole row, the closing cursor moves and the clipping to
 * a narrow width. The last one writes the string to a file, lets tmux interpret it and reads back
 * the pane and the cursor; it is skipped where tmux is missing or does not start.
 */
#include "host/terminal_screen.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "render/cp437.hpp"
#include "shell_commands.hpp"

namespace vgaintro::host {
namespace {

// Each cell is a character byte followed by its attribute byte. The characters count up from
// first_char and wrap after 255, so from 0 the 2000 cells hold every code.
std::vector<std::uint8_t> screen_of(std::uint8_t attr, std::uint8_t first_char = 0) {
  std::vector<std::uint8_t> cells(4000);
  for (std::size_t i = 0; i < cells.size(); i += 2) {
    cells[i] = static_cast<std::uint8_t>(first_char + i / 2);
    cells[i + 1] = attr;
  }
  return cells;
}

// VGA numbers blue 1 and red 4, SGR the other way round, so the two swap. 0x1F has background 1,
// which gives 44, and foreground 15, a bright one, which gives 97. In 0xCC bit 7 is blink (5),
// which leaves background 4 (41) and foreground 12 (91).
TEST(TerminalScreen, AttributesBecomeSgrColoursInVgaOrder) {
  const struct {
    std::uint8_t attr;
    const char* sgr;
  } cases[] = {
      {0x07, "\x1b[0;37;40m"}, {0x1F, "\x1b[0;97;44m"},   {0x4E, "\x1b[0;93;41m"},
      {0x21, "\x1b[0;34;42m"}, {0x63, "\x1b[0;36;43m"},   {0x35, "\x1b[0;35;46m"},
      {0x08, "\x1b[0;90;40m"}, {0xCC, "\x1b[0;5;91;41m"},
  };
  for (const auto& c : cases) {
    const std::string out = ansi_text_screen(screen_of(c.attr, 'A'), pc::TextCursor{23, 0});
    EXPECT_EQ(out.rfind(c.sgr, 0), 0u) << std::hex << int{c.attr} << ": " << out.substr(0, 16);
  }
}

TEST(TerminalScreen, ColoursChangeOnlyWhereTheAttributeDoesAndEachRowEndsReset) {
  auto cells = screen_of(0x07, 'a');
  // The attribute byte of column 3, the cell that holds 'd'.
  cells[2 * 3 + 1] = 0x1F;
  const std::string out = ansi_text_screen(cells, pc::TextCursor{23, 0});
  const std::string first_row = out.substr(0, out.find("\r\n"));
  EXPECT_EQ(
      first_row, "\x1b[0;37;40mabc\x1b[0;97;44md\x1b[0;37;40m" +
                     std::string("efghijklmnopqrstuvwxyz{|}~\xE2\x8C\x82") +
                     [] {
                       std::string s;
                       // 'a' to 0x7F fill 31 columns, so the remaining 49 run from 0x80 to 0xB0.
                       for (int c = 0x80; c < 0x80 + 80 - 31; ++c) {
                         render::append_utf8(
                             s, render::cp437_to_unicode(static_cast<std::uint8_t>(c)));
                       }
                       return s;
                     }() +
                     "\x1b[0m");
}

// Output ends on row 24, so the cursor goes up 24 - row and right by its column: {10, 79} gives 14
// and 79. A move of zero must be left out, since terminals take a count of 0 as 1.
TEST(TerminalScreen, EndsWithTheCursorMovedFromTheLastRowToThePresentationsCursor) {
  const struct {
    pc::TextCursor cursor;
    const char* tail;
  } cases[] = {{{23, 0}, "\x1b[0m\r\x1b[1A"},
               {{24, 0}, "\x1b[0m\r"},
               {{0, 0}, "\x1b[0m\r\x1b[24A"},
               {{10, 79}, "\x1b[0m\r\x1b[14A\x1b[79C"}};
  for (const auto& c : cases) {
    const std::string out = ansi_text_screen(screen_of(0x07, 'a'), c.cursor);
    const std::string tail = c.tail;
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail) << int{c.cursor.row};
  }
}

TEST(TerminalScreen, ANarrowTerminalGetsEachRowClippedToItsWidth) {
  const auto cells = screen_of(0x07, 'a');
  const std::string out = ansi_text_screen(cells, pc::TextCursor{10, 79}, 60);
  std::size_t rows = 0;
  for (std::size_t start = 0; start < out.size();) {
    // The last row has no line break after it; find then gives npos and the row runs to the end of
    // the string.
    const std::size_t end = std::min(out.find("\r\n", start), out.size());
    std::string row = out.substr(start, end - start);
    // What the terminal shows of the row: the text between the colour sequences.
    std::string shown;
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (row[i] == '\x1b') {
        // Jumps to the letter that ends the sequence: m for colours, A and C for the cursor moves
        // after the last row.
        i = row.find_first_of("mAC", i);
        continue;
      }
      // Counts characters, not bytes: UTF-8 continuation bytes (10xxxxxx) are passed over, so a
      // three-byte character adds one dot.
      if ((static_cast<unsigned char>(row[i]) & 0xC0) != 0x80 && row[i] != '\r') shown += '.';
    }
    EXPECT_EQ(shown.size(), 60u) << "row " << rows;
    ++rows;
    start = end == out.size() ? end : end + 2;
  }
  EXPECT_EQ(rows, 25u);
  EXPECT_TRUE(out.ends_with("\x1b[14A\x1b[59C")) << "the cursor stays inside the terminal";
  // 80 columns and more show every column, as before.
  EXPECT_EQ(ansi_text_screen(cells, {10, 79}, 132), ansi_text_screen(cells, {10, 79}));
}

// A real terminal, tmux, interprets the output: every cell shows its CP437 character in the
// right place and the cursor ends where the presentation left it.
TEST(TerminalScreen, ShowsInARealTerminalCellForCellWithTheCursorPlaced) {
  if (!testing::have_program("tmux")) GTEST_SKIP() << "tmux is not installed";
  const auto dir = std::filesystem::temp_directory_path() /
                   ("terminal_screen_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto cells = screen_of(0x1E);
  const std::string out = ansi_text_screen(cells, pc::TextCursor{23, 0});
  std::ofstream(dir / "screen.ans", std::ios::binary) << out;
  // The server's socket and its (empty) configuration stay inside the test's folder.
  std::ofstream(dir / "tmux.conf").flush();
  // The socket name of its own keeps kill-server below away from any other tmux server of the
  // user.
  const std::string tmux = "LC_ALL=C.UTF-8 TMUX_TMPDIR=" + dir.string() +
                           " tmux -L vgaintro-test-" + std::to_string(::getpid()) + " -f " +
                           (dir / "tmux.conf").string() + " ";
  // The sleep keeps the pane open after cat ends; without it the session would close before it is
  // read.
  if (std::system((tmux + "new-session -d -x 80 -y 25 'cat " + (dir / "screen.ans").string() +
                   "; sleep 60' 2>" + (dir / "tmux.log").string())
                      .c_str()) != 0) {
    // Read before the folder that holds the log is removed.
    const std::string why = testing::file_contents(dir / "tmux.log");
    std::filesystem::remove_all(dir);
    GTEST_SKIP() << "tmux does not start here: " << why;
  }
  std::string pane;
  std::string cursor;
  // The pane shows the whole screen once the last row has arrived; bounded wait (ten seconds:
  // on a loaded machine tmux and cat alone may take a second or two to start).
  std::string last_row;
  for (int i = 0; i < 200; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    cursor = testing::command_output(tmux + "display -p '#{cursor_x} #{cursor_y}'");
    pane = testing::command_output(tmux + "capture-pane -p");
    if (cursor == "0 23\n") break;
  }
  // Stopped and removed ahead of the checks, because a failing ASSERT returns from the test at
  // once.
  std::system((tmux + "kill-server").c_str());
  std::filesystem::remove_all(dir);

  EXPECT_EQ(cursor, "0 23\n");
  std::istringstream lines(pane);
  std::string line;
  for (int row = 0; row < 25; ++row) {
    ASSERT_TRUE(std::getline(lines, line)) << row;
    std::string expected;
    for (int col = 0; col < 80; ++col) {
      render::append_utf8(expected, render::cp437_to_unicode(cells[(row * 80 + col) * 2]));
    }
    while (!expected.empty() && expected.back() == ' ') expected.pop_back();
    while (!line.empty() && line.back() == ' ') line.pop_back();
    // Only characters are compared here, as capture-pane without -e gives no colours.
    EXPECT_EQ(line, expected) << "row " << row;
  }
}

}  // namespace
}  // namespace vgaintro::host
