#include "demo/demo_intro.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "authoring/project_builder.hpp"
#include "image/fields.hpp"
#include "image/layout.hpp"
#include "image/limits.hpp"
#include "image/named_values.hpp"
#include "recording_host.hpp"

namespace vgaintro::demo {
namespace {

using namespace image;

const IntroImage& demo() {
  static const IntroImage image = make_demo_intro();
  return image;
}

TEST(DemoIntro, IsTheSameImageOnEveryCall) { EXPECT_TRUE(make_demo_intro() == demo()); }

TEST(DemoIntro, IsWhatItsProjectFolderBuildsNow) {
  const auto built = authoring::build_project(VGAINTRO_SOURCE_DIR "/examples/demo", {});
  EXPECT_TRUE(built.image == demo());
  EXPECT_TRUE(built.warnings.empty());
}

TEST(DemoIntro, KeepsEveryLimitOfAWellFormedIntro) {
  const auto problems = broken_limits(demo());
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
  EXPECT_GE(points / width, 12);
  for (int j = 1; j < points; ++j) {
    const int a = fields::column_offset.get(demo(), static_cast<std::size_t>(j - 1));
    const int b = fields::column_offset.get(demo(), static_cast<std::size_t>(j));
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

// Runs the entry jump and the routine behind it as a real-mode CPU would, for just the
// instructions a "print and exit" needs; anything else is a fault.
struct StubRun {
  std::string printed;
  std::optional<int> exit_code;
  std::string fault;
};

StubRun run_code_area(const IntroImage& image) {
  const auto code = fields::code_area.span(image);
  StubRun run;
  std::size_t ip = 0;
  std::uint16_t ax = 0, dx = 0;
  bool ds_is_cs = false;
  auto fail = [&](std::string why) {
    run.fault = std::move(why);
    return run;
  };
  auto byte = [&](std::size_t at) -> std::uint8_t { return at < code.size() ? code[at] : 0xF4; };
  auto word = [&](std::size_t at) {
    return static_cast<std::uint16_t>(byte(at) | byte(at + 1) << 8);
  };
  for (int steps = 0; steps < 32; ++steps) {
    switch (byte(ip)) {
      case 0xE9:
        ip = static_cast<std::uint16_t>(ip + 3 + word(ip + 1));
        break;
      case 0x0E:
        if (byte(ip + 1) != 0x1F) return fail("push cs without pop ds");
        ds_is_cs = true;
        ip += 2;
        break;
      case 0xB4:
        ax = static_cast<std::uint16_t>((ax & 0x00FF) | byte(ip + 1) << 8);
        ip += 2;
        break;
      case 0xB8:
        ax = word(ip + 1);
        ip += 3;
        break;
      case 0xBA:
        dx = word(ip + 1);
        ip += 3;
        break;
      case 0xCD:
        if (byte(ip + 1) != 0x21) return fail("not int 21h");
        if (ax >> 8 == 0x09) {
          if (!ds_is_cs) return fail("print with DS on the PSP");
          for (std::size_t at = dx; byte(at) != '$'; ++at) {
            if (at >= code.size()) return fail("no $ in the code area");
            run.printed.push_back(static_cast<char>(byte(at)));
          }
        } else if (ax >> 8 == 0x4C) {
          run.exit_code = ax & 0xFF;
          return run;
        } else {
          return fail("unexpected DOS function");
        }
        ip += 2;
        break;
      default:
        return fail("unexpected opcode at " + std::to_string(ip));
    }
    if (ip >= 3 && ip < 7) return fail("executes the vector slot");
  }
  return fail("does not end");
}

TEST(DemoCodeArea, UnderDosPrintsThatVgaintroIsNeededAndExits) {
  const auto code = fields::code_area.span(demo());
  EXPECT_EQ(code[0], 0xE9);
  EXPECT_EQ(code[1] | code[2] << 8, 4);  // to offset 7, over the vector slot
  const StubRun run = run_code_area(demo());
  ASSERT_TRUE(run.fault.empty()) << run.fault;
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.printed, "This intro needs vgaintro to play: vgaintro play FILE\r\n");
}

// ---- Played

TEST(DemoIntro, PlaysToItsClosingScreenWhenEscArrives) {
  IntroImage image = demo();
  pc::Pc pc;
  testing::RecordingHost host;
  host.key_at(3000, {testing::kEscPress});
  host.key_at(3001, {testing::kEscRelease});
  ASSERT_TRUE(testing::run_presentation(image, pc, host));
  EXPECT_EQ(host.exit_code(), 0);
  EXPECT_EQ(host.console.size(), 46u);
  const auto cells = fields::end_screen.span(demo());
  EXPECT_TRUE(std::equal(cells.begin(), cells.end(), pc.video_memory().begin()));
}

}  // namespace
}  // namespace vgaintro::demo
