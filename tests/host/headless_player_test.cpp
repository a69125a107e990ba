// The headless player end to end, through the built program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "image/executable_form.hpp"
#include "image/fields.hpp"
#include "image_builder.hpp"
#include "picture_files.hpp"
#include "run/machine_digest.hpp"
#include "shell_commands.hpp"

namespace vgaintro::host {
namespace {

namespace fs = std::filesystem;

using testing::CommandResult;

// Gives each test its own scratch directory, which holds the image it plays and the trace and
// snapshot files the program writes. A test makes an image with fixture() or the builder, runs the
// built program through vgaintro(), then checks status, stdout, stderr and files.
class HeadlessPlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time apart, and the test name keeps
    // tests within one process apart.
    dir_ = fs::temp_directory_path() /
           ("vgaintro-headless-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  // GoogleTest calls this after a failed ASSERT too, so a test may return early without leaving
  // files behind.
  void TearDown() override { fs::remove_all(dir_); }

  CommandResult vgaintro(const std::string& args) {
    return testing::run_command(std::string(VGAINTRO_BINARY) + " " + args, dir_);
  }
  // Needs dir_ from SetUp. Each call writes the builder's default image again under the same name,
  // so a test may call it more than once.
  fs::path fixture() {
    const fs::path p = dir_ / "fixture.exe";
    image::write_executable_file(p, testing::ImageBuilder().build());
    return p;
  }
  fs::path dir_;
};

// Line feed comes before carriage return, 23 times, 46 bytes in all. The trace test relies on the
// same order where it expects stdout_hex to begin with 0a0d.
std::string cursor_output() {
  std::string s;
  for (int i = 0; i < 23; ++i) s += "\n\r";
  return s;
}

TEST_F(HeadlessPlayer, WritesOnlyThePresentationsOutputToStdoutAndExitsWithItsCode) {
  const CommandResult r = vgaintro("play " + fixture().string() + " --headless --keys esc@3");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, cursor_output());
  EXPECT_EQ(r.err, "");
}

TEST_F(HeadlessPlayer, TraceHasOneLinePerWaitAndAnEndLineAndIsTheSameOnEveryRun) {
  // The key arrives at wait 40. Waits count from 0, so the trace must hold at least waits 0 to 40,
  // the 41 lines asked for below.
  const std::string args = " --headless --keys esc@40 --trace ";
  ASSERT_EQ(vgaintro("play" + args + (dir_ / "t1").string()).status, 0);
  ASSERT_EQ(vgaintro("play" + args + (dir_ / "t2").string()).status, 0);
  const std::string t1 = testing::file_contents(dir_ / "t1");
  EXPECT_EQ(t1, testing::file_contents(dir_ / "t2"));

  std::istringstream lines(t1);
  std::string line;
  int n = 0;
  std::string last;
  while (std::getline(lines, line)) {
    // rfind with position 0 tests for a prefix. The closing line does not match, so it is not
    // counted but still ends up in last.
    if (line.rfind("{\"retrace\":", 0) == 0) {
      // n is both the count so far and the index expected next, so a gap, a repeat or a wrong
      // start fails here.
      EXPECT_EQ(line.rfind("{\"retrace\":" + std::to_string(n) + ",\"mode\":", 0), 0u) << line;
      EXPECT_NE(line.find("\"dac\":\""), std::string::npos);
      // The 9 is the seven characters of "dac":" plus the closing quote and brace, so dac must be
      // the line's last field. 1536 hex digits are 768 bytes: 256 colours of three components.
      EXPECT_EQ(line.size() - line.find("\"dac\":\"") - 9, 1536u);
      ++n;
    }
    last = line;
  }
  EXPECT_GE(n, 41);
  EXPECT_EQ(last.rfind("{\"end\":true,\"exit_code\":0,\"retraces\":" + std::to_string(n) +
                           ",\"stdout_hex\":\"0a0d",
                       0),
            0u)
      << last;
  // Row 23 agrees with the 23 line feeds of cursor_output().
  EXPECT_NE(last.find("\"cursor\":[23,0],\"vector9\":[59783,61440]"), std::string::npos) << last;
}

TEST_F(HeadlessPlayer, MaxRetracesGivesTheRunUpAtThatCallWithStatusThree) {
  // No key is scripted, so the bound ends the run. With 7, waits 0 to 6 get a line and the call
  // with index 7 gets none, which makes the closing count 7.
  const CommandResult r = vgaintro("play " + fixture().string() +
                                   " --headless --max-retraces 7 --trace " + (dir_ / "t").string());
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, "");
  const std::string trace = testing::file_contents(dir_ / "t");
  EXPECT_NE(trace.find("{\"retrace\":6,"), std::string::npos);
  EXPECT_EQ(trace.find("{\"retrace\":7,"), std::string::npos);
  EXPECT_NE(trace.find("{\"end\":false,\"stopped\":\"max-retraces\",\"retraces\":7}\n"),
            std::string::npos);
}

TEST_F(HeadlessPlayer, SnapshotHoldsTheImageVideoMemoryDacAndScreenOfThatRetrace) {
  const fs::path snap = dir_ / "snap";
  // The key comes at wait 9, after the snapshot at 4, so the run gets that far and still ends
  // normally. The test does not create snap; the program has to.
  const CommandResult r = vgaintro("play " + fixture().string() +
                                   " --headless --keys esc@9 --snapshot-at 4 --snapshot-dir " +
                                   snap.string() + " --trace " + (dir_ / "t").string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(fs::file_size(snap / "image.bin"), image::kImageSize);
  EXPECT_EQ(fs::file_size(snap / "vram.bin"), 65'536u);
  EXPECT_EQ(fs::file_size(snap / "dac.bin"), 768u);
  EXPECT_GT(fs::file_size(snap / "screen.png"), 0u);
  // The snapshot agrees with the trace line of the same retrace.
  const std::string vram = testing::file_contents(snap / "vram.bin");
  const auto crc = run::crc_hex(
      run::crc32_of(std::span(reinterpret_cast<const std::uint8_t*>(vram.data()), vram.size())));
  const std::string trace = testing::file_contents(dir_ / "t");
  const std::size_t at = trace.find("{\"retrace\":4,");
  // Stops here if the line is missing, because substr throws when its start is past the end.
  ASSERT_NE(at, std::string::npos);
  // The dac digits alone take 1536 characters, so 200 characters stay inside this line and an
  // equal checksum on a later retrace cannot pass the test.
  EXPECT_NE(trace.substr(at, 200).find("\"fb_crc32\":\"" + crc + "\""), std::string::npos);

  // The key at wait 2 ends the run long before retrace 50. A snapshot that was asked for but not
  // taken must give status 1, not pass silently.
  const CommandResult never = vgaintro("play " + fixture().string() +
                                       " --headless --keys esc@2 --snapshot-at 50 --snapshot-dir " +
                                       (dir_ / "never").string());
  EXPECT_EQ(never.status, 1);
  EXPECT_NE(never.err.find("retrace 50 was never reached"), std::string::npos) << never.err;
}

TEST_F(HeadlessPlayer, ScreenShowsTheScanLinesOfModeThirteenOrTheDotsOfTextMode) {
  const fs::path exe = dir_ / "fade.exe";
  image::write_executable_file(
      exe, testing::ImageBuilder().set(fields::startup_effect, std::uint8_t{2}).build());
  // Retrace 10 falls in the start-up fade-out, still in text mode; 70 in the frame loop.
  ASSERT_EQ(vgaintro("play " + exe.string() + " --headless --keys esc@70 --snapshot-at 10 " +
                     "--snapshot-dir " + (dir_ / "text").string())
                .status,
            0);
  // 80 columns of 9 dots by 25 rows of 16 scan lines.
  EXPECT_EQ(testing::png_size(testing::file_contents(dir_ / "text" / "screen.png")),
            std::make_pair(720u, 400u));
  ASSERT_EQ(vgaintro("play " + exe.string() + " --headless --keys esc@70 --snapshot-at 69 " +
                     "--snapshot-dir " + (dir_ / "graphics").string())
                .status,
            0);
  // Mode 13h has 200 rows and VGA scans each one twice, hence 400 lines.
  EXPECT_EQ(testing::png_size(testing::file_contents(dir_ / "graphics" / "screen.png")),
            std::make_pair(320u, 400u));
}

TEST_F(HeadlessPlayer, RefusesBadInputWithOneLineAndStatusTwo) {
  // The temporary stream closes at the end of this statement, so the two bytes are on disk before
  // the program opens the file.
  std::ofstream(dir_ / "short.bin") << "MZ";
  // The elements must all have one type for the list to be deduced, so the plain literals are
  // wrapped in std::string to match the concatenated ones.
  for (const std::string& args :
       {"play " + (dir_ / "missing.exe").string() + " --headless",
        "play " + (dir_ / "short.bin").string() + " --headless",
        "play " + dir_.string() + " --headless", std::string("play --headless --keys esc"),
        std::string("play --headless --snapshot-at 3"), std::string("play --headless --frobnicate"),
        std::string("play --keys esc@1")}) {
    const CommandResult r = vgaintro(args);
    EXPECT_EQ(r.status, 2) << args << ": " << r.err;
    EXPECT_EQ(r.out, "") << args;
    EXPECT_FALSE(r.err.empty()) << args;
  }
}

}  // namespace
}  // namespace vgaintro::host
