// The window's captures look again only at the rows of video memory written since the last
// capture. Every path that writes video memory (the path blit, the transitions, the BIOS, the
// x86 engine's stores) must mark what it wrote, or the window would go on showing rows from
// before: each retrace of whole presentations, on both engines, is captured both ways here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <random>
#include <string>

#include "demo/demo_intro.hpp"
#include "dos/presentation_code.hpp"
#include "host/window/display_frame.hpp"
#include "image/fields.hpp"
#include "image_builder.hpp"
#include "machine/display_services.hpp"
#include "pc/host.hpp"
#include "pc/ports.hpp"
#include "pc/registers.hpp"
#include "recording_host.hpp"
#include "render/mode13_scanout.hpp"
#include "run/presentation.hpp"

namespace vgaintro::host::window {
namespace {

// At every retrace: the tracked capture into a frame the window keeps, against a capture of
// the whole display.
class CaptureComparingHost : public pc::Host {
 public:
  CaptureComparingHost(std::uint64_t esc_at, std::uint64_t stop_at)
      : esc_at_(esc_at), stop_at_(stop_at) {}

  bool retrace_wait_begins(const pc::Pc&, std::uint64_t wait_index) override {
    return wait_index < stop_at_;
  }
  void retrace_started(pc::Pc& pc, std::uint64_t wait_index) override {
    if (wait_index == esc_at_) pc.keyboard_controller().receive(testing::kEscPress);
    capture_.capture(pc, kept_);
    if (pc.video_mode() != 0x13 || !mismatch_.empty()) return;
    ++compared;
    DisplayFrame whole;
    capture_display_frame(pc, whole);
    if (kept_.rows != whole.rows || kept_.line_row != whole.line_row) {
      const auto rows = std::min(kept_.rows.size(), whole.rows.size());
      std::size_t at = 0;
      while (at < rows && kept_.rows[at] == whole.rows[at]) ++at;
      mismatch_ = "retrace " + std::to_string(wait_index) + ": row " + std::to_string(at / 320) +
                  " of " + std::to_string(whole.rows.size() / 320) + " differs";
    }
  }

  [[nodiscard]] const std::string& mismatch() const { return mismatch_; }
  std::uint64_t compared = 0;

 private:
  std::uint64_t esc_at_, stop_at_;
  FrameCapture capture_;
  DisplayFrame kept_;
  std::string mismatch_;
};

// A fixture image that carries the presentation's own code, so that both engines can run it.
image::IntroImage image_with_code(const std::function<void(testing::ImageBuilder&)>& change) {
  testing::ImageBuilder builder;
  const auto code = dos::presentation_code();
  std::ranges::copy(code, fields::code_area.span(builder.image()).begin());
  builder.set(fields::glyph_width, std::uint16_t{5});
  change(builder);
  return builder.build();
}

void effects(testing::ImageBuilder& b, std::uint8_t startup, std::uint8_t intro,
             std::uint8_t exit) {
  b.set(fields::startup_effect, startup).set(fields::intro_effect, intro);
  b.set(fields::exit_effect, exit);
}

struct CaptureCase {
  const char* name;
  std::function<image::IntroImage()> image;
  std::uint64_t esc_at;
};

class CapturesOfWrittenRows
    : public ::testing::TestWithParam<std::tuple<CaptureCase, run::Engine>> {};

TEST_P(CapturesOfWrittenRows, ShowWhatWholeCapturesShowAtEveryRetrace) {
  const auto& [c, engine] = GetParam();
  pc::Pc pc;
  CaptureComparingHost host(c.esc_at, c.esc_at + 2000);
  pc.attach_host(&host);
  run::Presentation presentation(engine, c.image(), pc);
  const auto outcome = presentation.run();
  EXPECT_TRUE(outcome.ended) << "the presentation did not end after its key";
  EXPECT_EQ(host.mismatch(), "");
  EXPECT_GT(host.compared, c.esc_at / 2);
}

const CaptureCase kCaptureCases[] = {
    {"demo", demo::make_demo_intro, 600},
    {"fades", [] { return image_with_code([](auto& b) { effects(b, 2, 2, 2); }); }, 120},
    {"tiles", [] { return image_with_code([](auto& b) { effects(b, 1, 3, 3); }); }, 200},
    {"rise and drop",
     [] {
       return image_with_code([](auto& b) {
         effects(b, 1, 4, 4);
         b.set(fields::rise_step, std::int16_t{8}).set(fields::drop_step, std::int16_t{9});
       });
     },
     90},
    {"a path past the window's end",
     [] {
       return image_with_code([](auto& b) {
         effects(b, 1, 1, 1);
         b.straight_path(20, 300, 199)
             .set(fields::glyph_height, std::uint16_t{3})
             .set(fields::row_step, 1, std::int16_t{1550})
             .set(fields::row_step, 2, std::int16_t{3200});
       });
     },
     40},
};

std::string capture_case_name(
    const ::testing::TestParamInfo<CapturesOfWrittenRows::ParamType>& info) {
  std::string name = std::get<0>(info.param).name;
  std::ranges::replace_if(
      name, [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
  return name + (std::get<1>(info.param) == run::Engine::x86 ? "_x86" : "_native");
}

INSTANTIATE_TEST_SUITE_P(BothEngines, CapturesOfWrittenRows,
                         ::testing::Combine(::testing::ValuesIn(kCaptureCases),
                                            ::testing::Values(run::Engine::native,
                                                              run::Engine::x86)),
                         capture_case_name);

// The rows shown from the start address come from elsewhere in memory when it moves, though
// nothing was written there; and from the start of memory again past its end.
TEST(CapturesOfWrittenRows, FollowTheStartAddressAndWrapAtTheEndOfMemory) {
  pc::Pc pc;
  machine::set_video_mode(pc, 0x13);
  const auto window = pc.frame_buffer();
  for (std::size_t i = 0; i < window.size(); ++i) {
    window[i] = static_cast<std::uint8_t>(i * 7 ^ i >> 8);
  }
  FrameCapture capture;
  DisplayFrame kept;
  const auto expect_whole_picture = [&](const std::string& when) {
    capture.capture(pc, kept);
    DisplayFrame whole;
    capture_display_frame(pc, whole);
    EXPECT_EQ(kept.rows, whole.rows) << when;
  };
  for (const std::uint16_t start :
       {0x0100, 0x0233, 0x0233, 0x3FF0, 0x0001, 0x0000, 0x0100, 0xFFF0}) {
    machine::set_start_address(pc, start);
    expect_whole_picture("start address " + std::to_string(start));
  }
  // At FFF0h the first row shown runs on past the end of video memory into the frame buffer's
  // first row.
  pc.write8(pc::FarPtr{pc::kGraphicsSegment, 16}, 0xAB);
  expect_whole_picture("a write at offset 16");
}

TEST(WindowDisplayFrame, CapturesWhatTheScanOutShowsWithStartAddressAndSplit) {
  pc::Pc pc;
  pc::Registers r;
  r.ax = 0x0013;
  pc.int10(r);
  for (std::uint32_t i = 0; i < 0x10000; ++i) {
    pc.write8(pc::FarPtr{0xA000, static_cast<std::uint16_t>(i)}, static_cast<std::uint8_t>(i * 13));
  }
  const struct {
    std::uint16_t start;
    std::uint16_t line_compare;
  } cases[] = {{0, 1023}, {0x7FFF, 0}, {0x7FFF, 399}, {1000, 150}, {0xFFFF, 3}, {80, 398}};
  for (const auto& c : cases) {
    pc.out16(pc::kCrtcIndex,
             static_cast<std::uint16_t>((c.start >> 8) << 8 | pc::kCrtcStartAddressHigh));
    pc.out16(pc::kCrtcIndex,
             static_cast<std::uint16_t>((c.start & 0xFF) << 8 | pc::kCrtcStartAddressLow));
    pc.out16(pc::kCrtcIndex,
             static_cast<std::uint16_t>((c.line_compare & 0xFF) << 8 | pc::kCrtcLineCompare));
    pc.out8(pc::kCrtcIndex, pc::kCrtcOverflow);
    const std::uint8_t overflow = pc.in8(pc::kCrtcData);
    pc.out8(pc::kCrtcData, static_cast<std::uint8_t>(
                               (overflow & ~pc::kOverflowLineCompareBit8) |
                               ((c.line_compare & 0x100) ? pc::kOverflowLineCompareBit8 : 0)));
    pc.out8(pc::kCrtcIndex, pc::kCrtcMaxScanLine);
    const std::uint8_t max_scan = pc.in8(pc::kCrtcData);
    pc.out8(pc::kCrtcData, static_cast<std::uint8_t>(
                               (max_scan & ~pc::kMaxScanLineCompareBit9) |
                               ((c.line_compare & 0x200) ? pc::kMaxScanLineCompareBit9 : 0)));
    ASSERT_EQ(pc.crtc().start_address(), c.start);
    ASSERT_EQ(pc.crtc().line_compare(), c.line_compare);
    DisplayFrame frame;
    capture_display_frame(pc, frame);
    render::IndexedScreen lines;
    frame.scan_lines(lines);
    EXPECT_EQ(lines.pixels, render::scan_out_mode13(pc).pixels) << c.start << " " << c.line_compare;
    EXPECT_TRUE(
        std::equal(frame.raw_frame().begin(), frame.raw_frame().end(), pc.video_memory().begin()));
  }
}

// The tracked captures go round three frames, so that each frame is filled again a few captures
// after it was last; each capture that reports a new picture must hold what a full capture
// holds.
TEST(WindowDisplayFrame, TrackedCapturesMatchFullCaptures) {
  pc::Pc pc;
  pc::Registers r;
  r.ax = 0x0013;
  pc.int10(r);
  std::mt19937 random(7);
  for (std::uint32_t i = 0; i < 0x10000; ++i) {
    pc.write8(pc::FarPtr{0xA000, static_cast<std::uint16_t>(i)},
              static_cast<std::uint8_t>(random() % 40));
  }
  FrameCapture capture;
  std::array<DisplayFrame, 3> frames;
  DisplayFrame reported;
  bool have_reported = false;
  for (int step = 0; step < 120; ++step) {
    switch (step % 6) {
      case 0:  // a few dots
        for (int k = 0; k < 4; ++k) {
          pc.write8(pc::FarPtr{0xA000, static_cast<std::uint16_t>(random() % 64000)},
                    static_cast<std::uint8_t>(random() % 40));
        }
        break;
      case 1:  // colour cycling of a block, used by some rows only
        pc.out8(pc::kDacWriteIndex, static_cast<std::uint8_t>(random() % 40));
        for (int k = 0; k < 9; ++k) pc.out8(pc::kDacData, static_cast<std::uint8_t>(random() % 64));
        break;
      case 2:  // nothing new
        break;
      case 3:  // the picture shown from elsewhere in memory, wrapping at its end
        machine::set_start_address(
            pc, static_cast<std::uint16_t>(step % 12 == 3 ? 0 : 0xFFF0 + step % 7));
        break;
      case 4:  // colours of indices no dot uses
        pc.out8(pc::kDacWriteIndex, 200);
        pc.out8(pc::kDacData, static_cast<std::uint8_t>(step));
        break;
      default:
        pc.write8(pc::FarPtr{0xA000, static_cast<std::uint16_t>(random() % 64000)}, 250);
    }
    DisplayFrame& frame = frames[static_cast<std::size_t>(step % 3)];
    DisplayFrame full;
    capture_display_frame(pc, full);
    const bool changed = capture.capture(pc, frame);
    ASSERT_EQ(changed, !have_reported || !same_picture(full, reported)) << "step " << step;
    if (!changed) continue;
    ASSERT_EQ(frame.rows, full.rows) << "step " << step;
    ASSERT_EQ(frame.line_row, full.line_row) << "step " << step;
    ASSERT_EQ(frame.dac, full.dac) << "step " << step;
    reported = full;
    have_reported = true;
  }
}

}  // namespace
}  // namespace vgaintro::host::window
