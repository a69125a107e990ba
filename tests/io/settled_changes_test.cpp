/*
 * Checks when a change to watched files counts as finished. SettledChanges starts from the stamps
 * last read and is then given looks, each with the current stamps and a time; it answers true once
 * stamps that differ from those read have stood still for the quiet time. The times are passed in,
 * so no test has to wait for them. The last test takes its stamps from real files.
 */
#include "io/settled_changes.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "temp_dir.hpp"

namespace vgaintro::io {
namespace {

using namespace std::chrono_literals;

// A file's stamp after `writes` writes: each differs from the others.
FileStamp stamp(int writes) {
  FileStamp s;
  s.exists = writes >= 0;
  // A missing file has size 0 like an empty one, so only `exists` tells stamp(-1) from stamp(0).
  s.size = writes >= 0 ? static_cast<std::uintmax_t>(writes) : 0;
  return s;
}

TEST(SettledChanges, AChangeCountsOnceTheFilesHaveStoodStillForTheQuietTime) {
  struct Look {
    int at_ms;
    int writes;  // the stamp seen (-1: the file is gone)
    bool settled;
  };
  struct Case {
    const char* what;
    std::vector<Look> looks;
  };
  // The quiet time starts again at each look that sees a new stamp. In the piecewise case the last
  // new stamp comes at 300 ms, so 449 is too early and 450 = 300 + 150 settles.
  const Case cases[] = {
      {"nothing changes", {{0, 0, false}, {500, 0, false}, {5000, 0, false}}},
      {"one write, then quiet", {{0, 1, false}, {100, 1, false}, {150, 1, true}}},
      {"truncated, then written before the quiet time was up",
       {{0, 1, false}, {100, 2, false}, {200, 2, false}, {250, 2, true}}},
      {"written in pieces for longer than the quiet time",
       {{0, 1, false},
        {100, 2, false},
        {200, 3, false},
        {300, 4, false},
        {449, 4, false},
        {450, 4, true}}},
      {"removed and made again", {{0, -1, false}, {50, 1, false}, {199, 1, false}, {200, 1, true}}},
      {"changed and changed back to what was read",
       {{0, 1, false}, {50, 0, false}, {500, 0, false}}},
  };
  for (const Case& c : cases) {
    const auto start = SettledChanges::Clock::time_point{} + 1h;
    // Made anew for each case, because it remembers the stamps and times of earlier looks.
    SettledChanges changes(150ms, {stamp(0)});
    for (const Look& look : c.looks) {
      EXPECT_EQ(
          changes.settled({stamp(look.writes)}, start + std::chrono::milliseconds(look.at_ms)),
          look.settled)
          << c.what << ", at " << look.at_ms << " ms";
    }
  }
}

TEST(SettledChanges, AfterAReadOnlyTheNextChangeCounts) {
  const auto start = SettledChanges::Clock::time_point{} + 1h;
  SettledChanges changes(150ms, {stamp(0), stamp(0)});
  ASSERT_FALSE(changes.settled({stamp(1), stamp(0)}, start));
  ASSERT_TRUE(changes.settled({stamp(1), stamp(0)}, start + 200ms));
  // From here the first file's new stamp is the one to compare with, so the same stamps no longer
  // count as a change.
  changes.read_as({stamp(1), stamp(0)});
  EXPECT_FALSE(changes.settled({stamp(1), stamp(0)}, start + 1s));
  // The second file changes: its own quiet time, from the look that saw it.
  EXPECT_FALSE(changes.settled({stamp(1), stamp(1)}, start + 2s));
  EXPECT_FALSE(changes.settled({stamp(1), stamp(1)}, start + 2s + 149ms));
  EXPECT_TRUE(changes.settled({stamp(1), stamp(1)}, start + 2s + 150ms));
}

TEST(FileStamps, TellAWriteATruncationAndARemoval) {
  const testing::TempDir dir;
  const auto file = dir / "message.txt";
  std::ofstream(file) << "Hello";
  const std::vector<FileStamp> written = file_stamps({file, dir / "missing"});
  ASSERT_EQ(written.size(), 2u);
  EXPECT_TRUE(written[0].exists);
  EXPECT_EQ(written[0].size, 5u);
  EXPECT_FALSE(written[1].exists);
  std::ofstream(file, std::ios::trunc).flush();
  // The size falls from 5 to 0, which tells the stamps apart even if both writes carry the same
  // time.
  EXPECT_NE(file_stamps({file})[0], written[0]);
  std::filesystem::remove(file);
  EXPECT_EQ(file_stamps({file})[0], FileStamp{});
}

}  // namespace
}  // namespace vgaintro::io
