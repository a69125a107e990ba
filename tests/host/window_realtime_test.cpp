#include <gtest/gtest.h>

#include "host/window/display_frame.hpp"
#include "host/window/realtime_host.hpp"
#include "image_builder.hpp"
#include "pc/video_timing.hpp"
#include "recording_host.hpp"
#include "render/mode13_scanout.hpp"

namespace vgaintro::host::window {
namespace {

TEST(WindowPacing, DeadlinesAreExactFractionsOfTheDotClockWithoutDrift) {
  EXPECT_EQ(dot_to_nanoseconds(0), 0u);
  EXPECT_EQ(dot_to_nanoseconds(1), 39u);  // 39.72 ns per dot, rounded down
  EXPECT_EQ(dot_to_nanoseconds(1007), 40'000u);
  // 125,875 frames take exactly 1,796 s; a day of dots takes exactly a day.
  EXPECT_EQ(dot_to_nanoseconds(125'875 * pc::kDotsPerFrame), 1'796'000'000'000u);
  EXPECT_EQ(dot_to_nanoseconds(pc::kDotClockHz * 86'400), 86'400'000'000'000u);
  // Retrace k is due at k * 1796/125875 s plus the 412 lines before the retrace.
  const std::uint64_t k = 70'086;
  EXPECT_EQ(dot_to_nanoseconds(pc::retrace_start_dot(k)),
            (k * pc::kDotsPerFrame + 412 * 800) * 40'000 / 1007);
}

TEST(WindowFrameExchange, TheNewestFrameWinsAndOnlyATakenFrameNeedsAWakeUp) {
  FrameExchange exchange;
  EXPECT_FALSE(exchange.take());
  exchange.back().retrace = 1;
  EXPECT_TRUE(exchange.publish());
  exchange.back().retrace = 2;
  EXPECT_FALSE(exchange.publish());  // the window has not taken frame 1 yet
  ASSERT_TRUE(exchange.take());
  EXPECT_EQ(exchange.front().retrace, 2u);
  EXPECT_FALSE(exchange.take());
  exchange.back().retrace = 3;
  EXPECT_TRUE(exchange.publish());
  ASSERT_TRUE(exchange.take());
  EXPECT_EQ(exchange.front().retrace, 3u);
}

TEST(WindowFrameExchange, CapturedFramesShowWhatTheScanOutShows) {
  testing::ImageBuilder builder;
  auto image = builder.build();
  pc::Pc pc;
  testing::RecordingHost recorder;
  recorder.stop_at(3);
  testing::run_presentation(image, pc, recorder);
  DisplayFrame frame;
  capture_display_frame(pc, frame);
  EXPECT_EQ(frame.mode, 0x13);
  EXPECT_EQ(scan_lines_of(frame.mode13_picture()).pixels, render::scan_out_mode13(pc).pixels);
  EXPECT_TRUE(
      std::equal(frame.raw_frame().begin(), frame.raw_frame().end(), pc.video_memory().begin()));
  EXPECT_EQ(frame.raw_frame().size(), 64'000u);
  DisplayFrame again = frame;
  again.retrace += 1;
  EXPECT_TRUE(same_picture(frame, again));
  again.dac[5] ^= 1;
  EXPECT_FALSE(same_picture(frame, again));
}

class RealtimeRun : public ::testing::Test {
 protected:
  FrameExchange exchange_;
  KeyQueue keys_;
  RealtimeHost host_{exchange_, keys_, nullptr};
  image::IntroImage image_ = testing::ImageBuilder().build();
  pc::Pc pc_;
};

TEST_F(RealtimeRun, QueuedKeysReachTheKeyboardControllerAndTheRunEndsWithItsScreen) {
  host_.keep_pacing_log(true);
  keys_.push({0x01});  // Esc, pressed before the first retrace
  keys_.push({0x81});
  ASSERT_TRUE(testing::run_presentation(image_, pc_, host_));
  host_.publish_closing_screen(pc_);
  EXPECT_EQ(host_.exit_code(), 0);
  EXPECT_EQ(host_.console_bytes().size(), 46u);
  ASSERT_TRUE(exchange_.take());
  EXPECT_TRUE(exchange_.front().closing);
  EXPECT_EQ(exchange_.front().mode, 0x03);
  EXPECT_TRUE(host_.finished());
  // Every retrace was slept for up to its own deadline, never woken before it.
  ASSERT_FALSE(host_.pacing_log().empty());
  for (const PacingSample& s : host_.pacing_log()) {
    EXPECT_EQ(static_cast<std::uint64_t>(s.deadline_ns),
              dot_to_nanoseconds(pc::retrace_start_dot(s.retrace)));
    EXPECT_GE(s.woke_ns, s.deadline_ns);
  }
}

TEST_F(RealtimeRun, AClosedWindowGivesTheRunUpAtTheNextWait) {
  host_.abandon();
  EXPECT_FALSE(testing::run_presentation(image_, pc_, host_));
  EXPECT_FALSE(exchange_.take());
}

}  // namespace
}  // namespace vgaintro::host::window
