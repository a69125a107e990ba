/*
 * Checks the built-in demo image from three sides: its stored fields, the project folder it must
 * equal, and a full run up to the closing screen. The tests read one shared constant image, and
 * the run plays a copy of it. That run depends on the code area and end screen that other tests
 * and checks read from the same image.
 */
#include "demo/demo_intro.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "authoring/project_builder.hpp"
#include "dos/presentation_code.hpp"
#include "image/fields.hpp"
#include "image/layout.hpp"
#include "image/limits.hpp"
#include "image/named_values.hpp"
#include "recording_host.hpp"

namespace vgaintro::demo {
namespace {

using namespace image;

// Built on the first call and kept, so the tests share one image and must not depend on changing
// it.
const IntroImage& demo() {
  static const IntroImage image = make_demo_intro();
  return image;
}

TEST(DemoIntro, IsTheSameImageOnEveryCall) { EXPECT_TRUE(make_demo_intro() == demo()); }

TEST(DemoIntro, IsWhatItsProjectFolderBuildsNow) {
  // Changing the project folder or the built-in image without the other fails here, as does a
  // build that gives any warning.
  const auto built = authoring::build_project(VGAINTRO_SOURCE_DIR "/examples/demo", {});
  EXPECT_TRUE(built.image == demo());
  EXPECT_TRUE(built.warnings.empty());
}

TEST(DemoIntro, KeepsEveryLimitOfAWellFormedIntro) {
  const auto problems = broken_limits(demo());
  // The message is evaluated only when the expectation fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST(DemoIntro, ShowsAnEntryAndAnExitTransition) {
  EXPECT_NE(fields::intro_effect.get(demo()), INTRO_SHOW);
  EXPECT_NE(fields::exit_effect.get(demo()), EXIT_NONE);
}

// Enough letters on screen to read words, and a path without jumps or turns back that would
// pull letters apart: each point one pixel on from the one before.
TEST(DemoIntro, ShowsWholeWordsAlongAPathWithoutJumps) {
  const int width = fields::glyph_width.get(demo());
  const int points = fields::path_width.get(demo());
  // Integer division counts whole glyphs: 191 points at width 16 give 11, which fails.
  EXPECT_GE(points / width, 12);
  for (int j = 1; j < points; ++j) {
    const int a = fields::column_offset.get(demo(), static_cast<std::size_t>(j - 1));
    const int b = fields::column_offset.get(demo(), static_cast<std::size_t>(j));
    // Offsets are row * 320 + column. From 38440 (row 120, column 40) to 38121 (row 119, column
    // 41) passes; from 319 to 320 the column falls to 0 and fails.
    EXPECT_EQ(b % 320 - a % 320, 1) << "point " << j;
    EXPECT_LE(std::abs(b / 320 - a / 320), 1) << "point " << j;
  }
}

TEST(DemoIntro, ItsProjectFilesStartWithTheSettings) {
  const auto files = demo_project_files();
  ASSERT_FALSE(files.empty());
  EXPECT_EQ(files.front().name, "intro.toml");
  for (const ProjectFile& f : files) EXPECT_FALSE(f.bytes.empty()) << f.name;
}

// ---- Code area

TEST(DemoCodeArea, IsThePresentationWithItsEntryJumpAndAZeroVectorSlot) {
  const auto code = fields::code_area.span(demo());
  const auto presentation = dos::presentation_code();
  // With both ends given, a difference in length fails too.
  EXPECT_TRUE(std::equal(code.begin(), code.end(), presentation.begin(), presentation.end()));
  EXPECT_EQ(code[0], 0xE9);  // jmp near: the routines lie past the vector slot
  // The displacement is little-endian and counts from the end of the three-byte jump, so 4 lands
  // at offset 7.
  EXPECT_GE(code[1] | code[2] << 8, 4);
  EXPECT_EQ(fields::vector_slot_offset.get(demo()), 0);
  EXPECT_EQ(fields::vector_slot_segment.get(demo()), 0);
}

// ---- Played

TEST(DemoIntro, PlaysToItsClosingScreenWhenEscArrives) {
  IntroImage image = demo();
  pc::Pc pc;
  testing::RecordingHost host;
  host.key_at(3000, {testing::kEscPress});
  host.key_at(3001, {testing::kEscRelease});
  const std::optional<int> exit_code = testing::run_presentation(image, pc, host);
  ASSERT_TRUE(exit_code);
  EXPECT_EQ(exit_code, 0);
  EXPECT_EQ(host.console.size(), 46u);
  const auto cells = fields::end_screen.span(demo());
  // Compares only as many bytes as the end screen field holds; video memory beyond them is not
  // checked.
  EXPECT_TRUE(std::equal(cells.begin(), cells.end(), pc.video_memory().begin()));
}

}  // namespace
}  // namespace vgaintro::demo
