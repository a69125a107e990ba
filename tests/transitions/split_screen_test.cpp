/*
 * Checks the two transitions that move the picture with the adapter's split line, the rise and the
 * drop. The tests on a TransitionRig compare the register values written and the number of waits
 * before each. The two that run the whole presentation rebuild the display from recorded frames
 * with shown_at and ask picture_row_on what a scan line shows. Down to the split line the display
 * reads from the start address, and below it the picture starts from its top row.
 */
#include "transitions/split_screen.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "image/fields.hpp"
#include "image/named_values.hpp"
#include "image_builder.hpp"
#include "recording_host.hpp"
#include "render/mode13_scanout.hpp"
#include "transition_rig.hpp"

namespace vgaintro::testing {
namespace {

using Lines = std::vector<std::uint16_t>;

// first, first - step, ... down to `last`, and `last` itself.
Lines counting_down(int first, int step, int last) {
  Lines out;
  // The loop stops short of `last`, which is then added once whether or not the step lands on it:
  // 400 by 3 ends in 4, 1, 0, and 400 by 400 is just 400, 0.
  for (int v = first; v > last; v -= step) out.push_back(static_cast<std::uint16_t>(v));
  out.push_back(static_cast<std::uint16_t>(last));
  return out;
}

// step, 2 * step, ... up to and including the first value above 401.
Lines counting_up(int step) {
  Lines out;
  int v = 0;
  // The test comes after the push, so the value that passes 401 is kept: a step of 127 gives 127,
  // 254, 381, 508, and a step of 402 gives 402 alone.
  do {
    v += step;
    out.push_back(static_cast<std::uint16_t>(v));
  } while (v <= 401);
  return out;
}

struct SplitCase {
  std::int16_t step;
  Lines values;
  std::uint64_t retraces;
};

TEST(RisePicture, WritesTheSplitValuesFrom400DownToZeroOnePerRetrace) {
  // The retraces are the values plus 2, for the waits before the split starts to move: a step of 5
  // gives 81 values and 83 waits.
  const SplitCase cases[] = {
      {1, counting_down(400, 1, 0), 403},
      {2, counting_down(400, 2, 0), 203},
      {5, counting_down(400, 5, 0), 83},
      {400, {400, 0}, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    ImageBuilder builder;
    builder.set(fields::rise_step, c.step);
    TransitionRig rig(builder);

    transitions::rise_picture(rig.program);

    EXPECT_EQ(rig.line_compare_values(), c.values);
    EXPECT_EQ(rig.pc.retrace_waits(), c.retraces);
    for (std::size_t i = 0; i < rig.line_compare_writes.size(); ++i) {
      ASSERT_EQ(rig.line_compare_writes[i].waits_before, 3 + i) << i;  // each right after a wait
    }
    EXPECT_EQ(fields::split_line.get(rig.image), 0);
    EXPECT_EQ(rig.pc.crtc().line_compare(), 0);
    EXPECT_EQ(rig.pc.crtc().start_address(), 0x7FFF);
  }
}

TEST(RisePicture, StepThatIsNoPositiveDivisorOf400EndsAtZeroAfterPassingIt) {
  // Here a step would carry the split past 0, and 0 is written in its place: 400 - 401 would be
  // -1, so the values are 400 and 0.
  const SplitCase cases[] = {
      {3, counting_down(400, 3, 0), 134 + 1 + 2},  // ..., 4, 1, then 0 in place of -2
      {7, counting_down(400, 7, 0), 58 + 1 + 2},
      {401, {400, 0}, 4},
      {32767, {400, 0}, 4},
      // A step below 1 counts as 1.
      {0, counting_down(400, 1, 0), 403},
      {-5, counting_down(400, 1, 0), 403},
      {-32768, counting_down(400, 1, 0), 403},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    ImageBuilder builder;
    builder.set(fields::rise_step, c.step);
    TransitionRig rig(builder);

    transitions::rise_picture(rig.program);

    EXPECT_EQ(rig.line_compare_values(), c.values);
    EXPECT_EQ(rig.pc.retrace_waits(), c.retraces);
    EXPECT_EQ(fields::split_line.get(rig.image), 0);
  }
}

TEST(RisePicture, CopiesThePictureWhileTheDisplayShowsOnlyBlankMemory) {
  TransitionRig rig(ImageBuilder{}, /*keep_frame_buffers=*/true);

  transitions::rise_picture(rig.program);

  ASSERT_EQ(rig.dac_writes.size(), 1u);  // the palette, before the first wait
  EXPECT_EQ(rig.dac_writes[0].waits_before, 0u);
  EXPECT_TRUE(std::ranges::equal(rig.dac_writes[0].bytes, fields::picture_palette.span(rig.image)));
  ASSERT_EQ(rig.start_address_writes.size(), 1u);
  EXPECT_EQ(rig.start_address_writes[0].waits_before, 1u);
  EXPECT_EQ(rig.start_address_writes[0].value, 0x7FFF);

  // Frame 1 is recorded as the second wait begins, with the start address set and no picture in
  // memory; frame 2 already has it. The copy therefore falls between them, and with no split yet
  // none of it shows.
  const auto& before_copy = rig.host.frames[1];
  EXPECT_EQ(before_copy.start_address, 0x7FFF);
  EXPECT_EQ(before_copy.line_compare, 0x3FF);  // no split
  EXPECT_TRUE(std::ranges::all_of(before_copy.frame_buffer, [](std::uint8_t p) { return p == 0; }));
  const auto& after_copy = rig.host.frames[2];
  EXPECT_EQ(after_copy.line_compare, 0x3FF);
  const auto pixels = fields::picture_pixels.span(rig.image);
  EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), after_copy.frame_buffer.begin()));
}

TEST(DropPicture, WritesDropStepAndItsMultiplesUpToTheFirstAbove401) {
  // The retraces are the values plus 1: a step of 10 gives 10 to 410, which is 41 values and 42
  // waits.
  const SplitCase cases[] = {
      {1, counting_up(1), 403},       {4, counting_up(4), 102}, {10, counting_up(10), 42},
      {127, {127, 254, 381, 508}, 5}, {402, {402}, 2},          {511, {511}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    ImageBuilder builder;
    builder.set(fields::drop_step, c.step);
    TransitionRig rig(builder);

    transitions::drop_picture(rig.program);

    EXPECT_EQ(rig.line_compare_values(), c.values);
    EXPECT_EQ(rig.pc.retrace_waits(), c.retraces);
    for (std::size_t i = 0; i < rig.line_compare_writes.size(); ++i) {
      ASSERT_EQ(rig.line_compare_writes[i].waits_before, 2 + i) << i;  // each right after a wait
    }
    ASSERT_EQ(rig.start_address_writes.size(), 1u);
    EXPECT_EQ(rig.start_address_writes[0].waits_before, 1u);
    EXPECT_EQ(rig.start_address_writes[0].value, 0x7FFF);
    EXPECT_EQ(fields::split_line.get(rig.image), c.values.back());
    EXPECT_TRUE(rig.dac_writes.empty());
  }
}

TEST(DropPicture, StepBelowOneCountsAsOneAndNoValueExceedsNineBits) {
  // 511 is the largest nine-bit value, and a larger one is held there, not cut to its low bits: 3
  // * 200 = 600 becomes 511. As that is above 401 too, it ends the drop.
  const SplitCase cases[] = {
      {0, counting_up(1), 403},       {-1, counting_up(1), 403}, {-32768, counting_up(1), 403},
      {128, {128, 256, 384, 511}, 5},  // 512 does not fit
      {200, {200, 400, 511}, 4},      {512, {511}, 2},           {32767, {511}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    ImageBuilder builder;
    builder.set(fields::drop_step, c.step);
    TransitionRig rig(builder);

    transitions::drop_picture(rig.program);

    EXPECT_EQ(rig.line_compare_values(), c.values);
    EXPECT_EQ(rig.pc.retrace_waits(), c.retraces);
    EXPECT_EQ(fields::split_line.get(rig.image), c.values.back());
  }
}

TEST(SetSplitLine, WaitsForARetraceThenHandsTheAdapterTheLowNineBits) {
  struct Case {
    std::uint16_t line;
    std::uint16_t shown;
  };
  // Unlike the drop, this masks the value: 512 is 0x200 and leaves 0, while 0x8123 & 0x1FF is
  // 0x123.
  for (const Case c : {Case{0, 0}, Case{399, 399}, Case{511, 511}, Case{512, 0},
                       Case{0x8123, 0x123}, Case{0xFFFF, 0x1FF}}) {
    SCOPED_TRACE(c.line);
    TransitionRig rig(ImageBuilder{});

    transitions::set_split_line(rig.program, c.line);

    ASSERT_EQ(rig.line_compare_writes.size(), 1u);
    EXPECT_EQ(rig.line_compare_writes[0].waits_before, 1u);
    EXPECT_EQ(rig.pc.crtc().line_compare(), c.shown);
  }
}

// The display composed from a recorded wait: the kept frame buffer with the rest of video
// memory blank, as nothing but the frame buffer is ever written.
render::IndexedScreen shown_at(const FrameRecord& frame) {
  // Needs a frame recorded with keep_frame_buffers on; otherwise frame_buffer is empty and the
  // whole screen comes out blank.
  std::vector<std::uint8_t> memory(pc::kVideoMemorySize, 0);
  std::ranges::copy(frame.frame_buffer, memory.begin());
  return render::scan_out_mode13(
      std::span<const std::uint8_t, pc::kVideoMemorySize>(memory.data(), memory.size()),
      frame.start_address, frame.line_compare);
}

// The picture row that scan line `y` shows, or -1 for a blank line.
int picture_row_on(const render::IndexedScreen& screen, const image::IntroImage& image, int y) {
  const auto pixels = fields::picture_pixels.span(image);
  const auto line = std::span(screen.pixels).subspan(static_cast<std::size_t>(y * 320), 320);
  if (std::ranges::all_of(line, [](std::uint8_t p) { return p == 0; })) return -1;
  // The first row that matches wins, so the answer is clear only while the picture's rows differ
  // from one another.
  for (int row = 0; row < 200; ++row) {
    if (std::ranges::equal(line, pixels.subspan(static_cast<std::size_t>(row * 320), 320))) {
      return row;
    }
  }
  // Neither blank nor one whole picture row; no expectation asks for -2, so such a line fails the
  // test.
  return -2;
}

TEST(DropPicture, AfterThePlainEntryTheTopDropStepPlusOneLinesTurnBlankAtTheFirstSplit) {
  ImageBuilder builder;
  builder.set(fields::intro_effect, image::INTRO_SHOW)
      .set(fields::exit_effect, image::EXIT_DROP)
      .set(fields::drop_step, std::int16_t{10});
  auto image = builder.build();
  pc::Pc pc;
  RecordingHost host;
  host.keep_frame_buffers(true);
  host.key_at(0, {kEscPress});  // ends the loop after its first frame, wait 0

  const std::optional<int> exit_code = run_presentation(image, pc, host);
  ASSERT_TRUE(exit_code);

  ASSERT_EQ(host.frames.size(), 1u + 42u);
  const auto& drop_begins = host.frames[1];
  EXPECT_EQ(drop_begins.start_address, 0);
  EXPECT_EQ(drop_begins.line_compare, 0x3FF);
  const auto before = shown_at(drop_begins);
  // Each of the 200 rows covers two scan lines, so 398 and 399 both show row 199.
  for (int y : {0, 1, 2, 200, 398, 399}) EXPECT_EQ(picture_row_on(before, image, y), y / 2) << y;

  // The drop begins with wait 1 and writes its first value, 10, after two waits of its own, so
  // frame 3 is the first to carry it.
  const auto after_first_split = shown_at(host.frames[3]);
  EXPECT_EQ(host.frames[3].line_compare, 10);
  for (int y = 0; y <= 10; ++y) EXPECT_EQ(picture_row_on(after_first_split, image, y), -1) << y;
  for (int y : {11, 12}) EXPECT_EQ(picture_row_on(after_first_split, image, y), 0) << y;
  EXPECT_EQ(picture_row_on(after_first_split, image, 13), 1);
  EXPECT_EQ(picture_row_on(after_first_split, image, 399), 194);
  EXPECT_EQ(exit_code, 0);
}

TEST(SplitRun, RisenPictureStaysShownFromScanLineOneThroughTheLoopThenDrops) {
  ImageBuilder builder;
  builder.set(fields::intro_effect, image::INTRO_RISE).set(fields::exit_effect, image::EXIT_DROP);
  auto image = builder.build();
  pc::Pc pc;
  RecordingHost host;
  host.keep_frame_buffers(true);
  // The rise takes waits 0 to 402 and the loop 403 and 404, so the drop starts at 405.
  host.key_at(404, {kEscPress});  // the second wait of the frame loop

  const std::optional<int> exit_code = run_presentation(image, pc, host);
  ASSERT_TRUE(exit_code);

  ASSERT_EQ(host.frames.size(), 403u + 2u + 403u);
  // The first value, 400, shows in frame 3 and each later frame of the rise carries one less,
  // hence 200 here.
  const auto& halfway = host.frames[203];  // after the split at 200
  EXPECT_EQ(halfway.line_compare, 200);
  const auto rising = shown_at(halfway);
  EXPECT_EQ(picture_row_on(rising, image, 200), -1);
  EXPECT_EQ(picture_row_on(rising, image, 201), 0);
  EXPECT_EQ(picture_row_on(rising, image, 399), 99);

  for (std::size_t wait : {403u, 404u}) {
    SCOPED_TRACE(wait);
    EXPECT_EQ(host.frames[wait].start_address, 0x7FFF);
    EXPECT_EQ(host.frames[wait].line_compare, 0);
    const auto shown = shown_at(host.frames[wait]);
    EXPECT_EQ(picture_row_on(shown, image, 0), -1);
    EXPECT_EQ(picture_row_on(shown, image, 1), 0);
    EXPECT_EQ(picture_row_on(shown, image, 2), 0);
    EXPECT_EQ(picture_row_on(shown, image, 3), 1);
  }
  const auto& last = host.frames.back();
  // The frame is taken as the last wait begins; the final value, 402, is written only after that
  // wait.
  EXPECT_EQ(last.line_compare, 401);
  EXPECT_EQ(pc.video_mode(), 0x03);
  EXPECT_EQ(exit_code, 0);
}

}  // namespace
}  // namespace vgaintro::testing
