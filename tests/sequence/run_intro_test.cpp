/*
 * Runs the whole presentation once on a freshly built image with Esc scripted, then checks what is
 * left behind: exit code, console bytes, frame count, video mode, cursor and text memory.
 */
#include "sequence/run_intro.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "image/fields.hpp"
#include "image/named_values.hpp"
#include "image_builder.hpp"
#include "recording_host.hpp"

namespace vgaintro::testing {
namespace {

// Each pair moves the cursor down one row, so 23 pairs (46 bytes) from the top left end at row 23,
// column 0.
std::vector<std::uint8_t> stored_cursor_output() {
  std::vector<std::uint8_t> out;
  for (int i = 0; i < 23; ++i) {
    out.push_back(0x0A);
    out.push_back(0x0D);
  }
  return out;
}

TEST(RunIntro, EndsAfterTheFrameInWhichEscArrivesWithTheClosingScreenAndCursorString) {
  ImageBuilder builder;
  auto image = builder.build();
  pc::Pc pc;
  RecordingHost host;
  host.key_at(5, {kEscPress});
  host.key_at(6, {kEscRelease});
  const std::optional<int> exit_code = run_presentation(image, pc, host);
  ASSERT_TRUE(exit_code);

  EXPECT_EQ(exit_code, 0);
  EXPECT_EQ(host.console, stored_cursor_output());
  ASSERT_EQ(host.frames.size(), 6u);  // waits 0..5: the key arrives in wait 5's retrace
  EXPECT_EQ(host.frames.front().mode, 0x13);
  EXPECT_EQ(pc.video_mode(), 0x03);
  EXPECT_EQ(pc.cursor(), (pc::TextCursor{23, 0}));
  // Line feeds and carriage returns write no cells, so the closing screen must still be intact.
  const auto cells = fields::end_screen.span(image);
  EXPECT_TRUE(std::equal(cells.begin(), cells.end(), pc.video_memory().begin()));
}

}  // namespace
}  // namespace vgaintro::testing
