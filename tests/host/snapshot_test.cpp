// Snapshots: the text screen as bytes and as UTF-8 text, and the snapshot at the end of a run.
#include "host/snapshot.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "picture_files.hpp"
#include "process_runner.hpp"
#include "run/machine_digest.hpp"
#include "shell_commands.hpp"
#include "temp_dir.hpp"

namespace vgaintro::host {
namespace {

namespace fs = std::filesystem;

TEST(TextScreenUtf8, MapsCodePage437AndTrimsTheBlanksAtTheEndsOfLines) {
  // 80 columns by 25 rows, two bytes a cell. Cells left at zero must read as blanks too: row 2 is
  // never written and is expected to be empty.
  std::vector<std::uint8_t> cells(4000, 0);
  const auto put = [&](int row, int column, std::uint8_t ch) {
    // The character is the even byte and its attribute the odd one; row 1, column 79 lands at
    // bytes 318 and 319.
    cells[static_cast<std::size_t>((row * 80 + column) * 2)] = ch;
    cells[static_cast<std::size_t>((row * 80 + column) * 2 + 1)] = 0x1F;
  };
  // Fills row 0 with real spaces, so trimming is tested on 0x20 as well as on zero. It has to come
  // before the characters below, which overwrite some of these cells.
  for (int column = 0; column < 80; ++column) put(0, column, ' ');
  put(0, 0, 'H');
  put(0, 1, 0x82);   // é
  put(0, 3, 0xC9);   // ╔ after a blank that stays
  put(1, 79, 0x01);  // ☺ in the last column
  put(24, 0, 0xDB);  // █
  const std::string text = text_screen_utf8(cells);
  std::istringstream lines(text);
  std::vector<std::string> rows;
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[0], "H\u00e9 \u2554");
  // Only blanks at the end of a line go; the 79 zero cells before the character become spaces.
  EXPECT_EQ(rows[1], std::string(79, ' ') + "\u263a");
  EXPECT_EQ(rows[2], "");
  EXPECT_EQ(rows[24], "\u2588");
  // getline gives 25 rows with or without a final newline, so the newline needs its own check.
  EXPECT_EQ(text.back(), '\n');
}

TEST(SnapshotAtEnd, WritesTheClosingTextScreenBesideTheOtherFiles) {
  testing::TempDir dir;
  const fs::path snap = dir / "snap";
  // "end" takes the place of a retrace number, so the snapshot shows the screen the run leaves
  // behind: text mode again, as the 720 by 400 picture confirms.
  const auto r = testing::run_vgaintro({"play", "--headless", "--keys", "esc@30", "--trace",
                                        (dir / "trace").string(), "--snapshot-at", "end",
                                        "--snapshot-dir", snap.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* name : {"image.bin", "vram.bin", "dac.bin"})
    EXPECT_TRUE(fs::exists(snap / name));
  EXPECT_EQ(testing::png_size(testing::file_contents(snap / "screen.png")),
            std::make_pair(720u, 400u));
  const std::string text = testing::file_contents(snap / "text.bin");
  ASSERT_EQ(text.size(), 4000u);
  // The same bytes as the trace's closing text_crc32.
  const std::string crc = run::crc_hex(
      run::crc32_of(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
  EXPECT_NE(testing::file_contents(dir / "trace").find("\"text_crc32\":\"" + crc + "\""),
            std::string::npos);
  // Compares against the function itself run on text.bin; the mapping is pinned by the test above.
  EXPECT_EQ(
      testing::file_contents(snap / "text.txt"),
      text_screen_utf8(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
}

TEST(SnapshotAtEnd, IsWrittenAlsoWhenTheRetraceBoundStopsTheRun) {
  testing::TempDir dir;
  // With no key scripted, the bound of 5 stops the run and gives status 3. The end snapshot must
  // be written even so, unlike a numbered one whose retrace is not reached.
  const auto r =
      testing::run_vgaintro({"play", "--headless", "--max-retraces", "5", "--snapshot-at", "end",
                             "--snapshot-dir", (dir / "s").string()});
  EXPECT_EQ(r.status, 3);
  EXPECT_TRUE(fs::exists(dir / "s" / "text.txt"));
  EXPECT_TRUE(fs::exists(dir / "s" / "screen.png"));
}

}  // namespace
}  // namespace vgaintro::host
