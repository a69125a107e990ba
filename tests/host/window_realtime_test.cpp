#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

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

TEST(WindowFrameCapture, CapturedFramesShowWhatTheScanOutShows) {
  testing::ImageBuilder builder;
  auto image = builder.build();
  pc::Pc pc;
  testing::RecordingHost recorder;
  recorder.stop_at(3);
  testing::run_presentation(image, pc, recorder);
  DisplayFrame frame;
  capture_display_frame(pc, frame);
  EXPECT_EQ(frame.mode, 0x13);
  render::IndexedScreen lines;
  frame.scan_lines(lines);
  EXPECT_EQ(lines.pixels, render::scan_out_mode13(pc).pixels);
  EXPECT_TRUE(
      std::equal(frame.raw_frame().begin(), frame.raw_frame().end(), pc.video_memory().begin()));
  EXPECT_EQ(frame.raw_frame().size(), 64'000u);
  DisplayFrame again = frame;
  again.retrace += 1;
  EXPECT_TRUE(same_picture(frame, again));
  again.dac[5] ^= 1;
  EXPECT_FALSE(same_picture(frame, again));
}

// Stands in for the window: hands over keys at a retrace, notes what it was told, and may take
// its time over a frame.
class ListeningWindow : public RetraceListener {
 public:
  void retrace_due(pc::Pc& pc, bool behind) override {
    if (!keys.empty() && retraces.size() >= keys_at) {
      for (std::uint8_t b : keys) pc.keyboard_controller().receive(b);
      keys.clear();
    }
    retraces.push_back(pc.dot_clock() / pc::kDotsPerFrame);
    told_behind.push_back(behind);
    if (retraces.size() == stall_at) std::this_thread::sleep_for(stall);
  }
  [[nodiscard]] bool stop_requested() const override { return stop; }
  bool stop = false;  // a signal asked the player to end
  std::vector<std::uint8_t> keys;
  std::size_t keys_at = 0;  // calls before the keys are handed over
  std::vector<std::uint64_t> retraces;
  std::vector<bool> told_behind;
  std::size_t stall_at = 0;
  std::chrono::milliseconds stall{0};
};

class RealtimeRun : public ::testing::Test {
 protected:
  ListeningWindow window_;
  RealtimeHost host_{window_, nullptr};
  image::IntroImage image_ = testing::ImageBuilder().build();
  pc::Pc pc_;
};

TEST_F(RealtimeRun, KeysReachTheKeyboardControllerAndEveryRetraceIsSleptForToItsDeadline) {
  host_.keep_pacing_log(true);
  window_.keys = {0x01, 0x81};  // Esc, pressed before the first retrace
  const std::optional<int> exit_code = testing::run_presentation(image_, pc_, host_);
  ASSERT_TRUE(exit_code);
  EXPECT_EQ(exit_code, 0);
  EXPECT_EQ(host_.console_bytes().size(), 46u);
  EXPECT_EQ(pc_.video_mode(), 0x03);  // the closing screen is left on the PC
  // The window heard of every retrace, in order.
  ASSERT_FALSE(window_.retraces.empty());
  EXPECT_TRUE(std::is_sorted(window_.retraces.begin(), window_.retraces.end()));
  // Every retrace was slept for up to its own deadline, never woken before it.
  ASSERT_EQ(host_.pacing_log().size(), window_.retraces.size());
  for (const PacingSample& s : host_.pacing_log()) {
    EXPECT_EQ(static_cast<std::uint64_t>(s.deadline_ns),
              dot_to_nanoseconds(pc::retrace_start_dot(s.retrace)));
    EXPECT_GE(s.woke_ns, s.deadline_ns);
  }
}

TEST_F(RealtimeRun, AWindowSlowerThanAFrameIsToldItIsBehindUntilTheRunHasCaughtUp) {
  window_.keys = {0x01, 0x81};
  window_.keys_at = 30;
  window_.stall_at = 2;
  window_.stall = std::chrono::milliseconds(100);  // seven frames
  ASSERT_TRUE(testing::run_presentation(image_, pc_, host_));
  ASSERT_GT(window_.told_behind.size(), 10u);
  // The frames after the stall come at once, each behind the next deadline, up to the one
  // whose successor is still ahead; the pacing then goes on as before.
  for (std::size_t i = 2; i < 7; ++i) EXPECT_TRUE(window_.told_behind[i]) << "frame " << i;
  EXPECT_NE(std::find(window_.told_behind.begin() + 7, window_.told_behind.end(), false),
            window_.told_behind.end());
}

// A signal while the run hurries unseen to --start-at's retrace: the run is given up at the next
// wait, not after the millions of retraces still to go.
TEST_F(RealtimeRun, ASignalDuringTheFastForwardGivesTheRunUpAtTheNextWait) {
  host_.fast_forward_to(1'000'000'000);
  window_.stop = true;
  EXPECT_FALSE(testing::run_presentation(image_, pc_, host_));
  EXPECT_TRUE(window_.retraces.empty());
  EXPECT_LE(host_.retrace_reached(), 1u);
}

TEST_F(RealtimeRun, AClosedWindowGivesTheRunUpAtTheNextWait) {
  host_.abandon();
  EXPECT_FALSE(testing::run_presentation(image_, pc_, host_));
  EXPECT_TRUE(window_.retraces.empty());
}

}  // namespace
}  // namespace vgaintro::host::window
