/*
 * Checks the fades by the palettes they write and the waits between them. The tests of a single
 * fade build an image, run the fade on a TransitionRig that logs DAC writes and frames, and
 * compare the log with lowered or raised, which work out the same palettes on their own. A fade
 * out starts from the DAC, so the colours must be loaded there before the call. The last test runs
 * the whole presentation with a RecordingHost and finds each fade by its wait numbers.
 */
#include "transitions/fades.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "image/fields.hpp"
#include "image/named_values.hpp"
#include "image_builder.hpp"
#include "recording_host.hpp"
#include "transition_rig.hpp"

namespace vgaintro::testing {
namespace {

using Components = std::vector<std::uint8_t>;

// The builder's picture palette with register 0 black, register 1 white and register 2 a mix
// of the smallest and a middle value.
ImageBuilder fade_builder() {
  ImageBuilder builder;
  // These cover the cases of a step by one: 0 never moves, 63 needs 63 steps, 1 is gone after one
  // and 32 ends in between.
  builder.palette_colour(0, 0, 0, 0).palette_colour(1, 63, 63, 63).palette_colour(2, 1, 32, 0);
  return builder;
}

Components picture_palette(const TransitionRig& rig) {
  const auto p = fields::picture_palette.span(rig.image);
  return {p.begin(), p.end()};
}

Components dac(const pc::Pc& pc) {
  const auto d = pc.dac().registers();
  return {d.begin(), d.end()};
}

Components lowered(const Components& start, int steps) {
  Components out = start;
  // The subtraction is done in int, so a value below zero is cut off and does not wrap: after 3
  // steps 63 becomes 60 and 1 becomes 0.
  for (auto& c : out) c = static_cast<std::uint8_t>(std::max(0, c - steps));
  return out;
}

Components raised(const Components& target, int steps) {
  Components out = target;
  // Counts up from black and holds at the target: after 40 steps a target of 63 stands at 40 and
  // one of 32 at 32.
  for (auto& c : out) c = static_cast<std::uint8_t>(std::min<int>(c, steps));
  return out;
}

// Loads `colours` into the DAC through its ports and forgets the writes.
void show_colours(TransitionRig& rig, const Components& colours) {
  machine::write_dac_run(rig.pc, 0, colours);
  // Otherwise the setup's own write would come first and dac_writes[0] would not be the fade's
  // first step.
  rig.dac_writes.clear();
}

TEST(FadeOut, EachStepLowersEveryNonZeroComponentByOneThenWaitsOneRetrace) {
  TransitionRig rig(fade_builder());
  const Components start = picture_palette(rig);
  show_colours(rig, start);

  transitions::fade_out_screen(rig.program);

  ASSERT_EQ(rig.dac_writes.size(), 64u);
  ASSERT_EQ(rig.host.frames.size(), 64u);
  for (int k = 0; k < 64; ++k) {
    SCOPED_TRACE(k);
    const auto& write = rig.dac_writes[static_cast<std::size_t>(k)];
    // Step k + 1 is written after k waits, so the first comes before any wait, and frame k below
    // already shows it.
    EXPECT_EQ(write.waits_before, static_cast<std::uint64_t>(k));
    EXPECT_EQ(write.bytes, lowered(start, k + 1));
    const auto& shown = rig.host.frames[static_cast<std::size_t>(k)].dac;
    EXPECT_TRUE(std::ranges::equal(shown, write.bytes));
  }
}

TEST(FadeOut, BlackStaysBlackAndSixtyThreeReachesZeroOnTheSixtyThirdStep) {
  TransitionRig rig(fade_builder());
  show_colours(rig, picture_palette(rig));

  transitions::fade_out_screen(rig.program);

  ASSERT_EQ(rig.dac_writes.size(), 64u);
  for (const auto& write : rig.dac_writes) {
    EXPECT_EQ((Components{write.bytes[0], write.bytes[1], write.bytes[2]}), (Components{0, 0, 0}));
  }
  EXPECT_EQ(rig.dac_writes[0].bytes[3], 62);  // the first step already shows one unit less
  // Entry n holds the palette after n + 1 steps, and byte 3 is the first component of register 1:
  // 63 - 62 = 1.
  EXPECT_EQ(rig.dac_writes[61].bytes[3], 1);
  EXPECT_EQ(rig.dac_writes[62].bytes[3], 0);
  EXPECT_EQ(rig.dac_writes[0].bytes[6], 0);  // 1 goes at once
  EXPECT_EQ(rig.dac_writes[0].bytes[7], 31);
  EXPECT_EQ(rig.dac_writes[63].bytes, Components(768, 0));
  EXPECT_EQ(dac(rig.pc), Components(768, 0));
}

TEST(FadeOutScreen, StartsFromTheDacNotFromAnyPaletteInTheImage) {
  TransitionRig rig(fade_builder());
  // Decoys: a fade that began from one of these would write 49 or 39 in its first step.
  std::ranges::fill(fields::fade_current.span(rig.image), 50);
  std::ranges::fill(fields::working_palette.span(rig.image), 40);
  Components shown(768);
  // Runs from 63 down to 0 and starts again every 64 bytes, so all values of a component take
  // part.
  for (std::size_t i = 0; i < shown.size(); ++i) shown[i] = static_cast<std::uint8_t>(63 - i % 64);
  show_colours(rig, shown);

  transitions::fade_out_screen(rig.program);

  ASSERT_FALSE(rig.dac_writes.empty());
  EXPECT_EQ(rig.dac_writes[0].bytes, lowered(shown, 1));
  EXPECT_EQ(dac(rig.pc), Components(768, 0));
}

TEST(FadeOutScreen, RunsSixtyFourStepsWhateverTheCounterHolds) {
  // Taken as a count, these would give 256, 1, 63, 64 and 200 steps; expecting 64 for all of them
  // shows that the old value plays no part.
  for (std::uint8_t counter : {0, 1, 63, 64, 200}) {
    SCOPED_TRACE(static_cast<int>(counter));
    ImageBuilder builder = fade_builder();
    builder.set(fields::fade_out_steps, counter);
    TransitionRig rig(builder);
    show_colours(rig, picture_palette(rig));

    transitions::fade_out_screen(rig.program);

    EXPECT_EQ(rig.pc.retrace_waits(), 64u);
    EXPECT_EQ(fields::fade_out_steps.get(rig.image), 0);
  }
}

TEST(FadeOutStartup, RunsTheStepsItsCounterHoldsWithZeroCountingAs256) {
  struct Case {
    std::uint8_t counter;
    int steps;
  };
  // An eight-bit counter lowered before it is tested goes from 0 to 255 and is back at 0 after 256
  // steps. Counts of 1 and 3 stop early and leave the colours partly lit.
  for (const Case c : {Case{64, 64}, Case{1, 1}, Case{3, 3}, Case{0, 256}}) {
    SCOPED_TRACE(static_cast<int>(c.counter));
    ImageBuilder builder = fade_builder();
    builder.set(fields::fade_out_steps, c.counter);
    TransitionRig rig(builder);
    const Components start = picture_palette(rig);
    show_colours(rig, start);

    transitions::fade_out_startup(rig.program);

    EXPECT_EQ(rig.pc.retrace_waits(), static_cast<std::uint64_t>(c.steps));
    EXPECT_EQ(rig.dac_writes.size(), static_cast<std::size_t>(c.steps));
    EXPECT_EQ(dac(rig.pc), lowered(start, c.steps));
    EXPECT_EQ(fields::fade_out_steps.get(rig.image), 0);
  }
}

TEST(FadeInPicture, FirstWritesAllBlackWhileTheScreenIsStillEmptyThenDrawsThePicture) {
  ImageBuilder builder = fade_builder();
  TransitionRig rig(builder, /*keep_frame_buffers=*/true);
  std::ranges::fill(fields::fade_current.span(rig.image), 33);  // left over: cleared first

  transitions::fade_in_picture(rig.program);

  ASSERT_FALSE(rig.dac_writes.empty());
  const auto& first = rig.dac_writes[0];
  EXPECT_EQ(first.bytes, Components(768, 0));
  EXPECT_EQ(first.waits_before, 0u);
  EXPECT_TRUE(std::ranges::all_of(first.frame_buffer_then, [](std::uint8_t p) { return p == 0; }));
  ASSERT_FALSE(rig.host.frames.empty());
  const auto pixels = fields::picture_pixels.span(rig.image);
  // Frame 0 is taken as the first wait begins, so the picture was drawn after the black palette
  // and before that wait.
  EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), rig.host.frames[0].frame_buffer.begin()));
}

TEST(FadeInPicture, EachStepRaisesEveryComponentShortOfItsTargetByOne) {
  TransitionRig rig(fade_builder());
  const Components target = picture_palette(rig);

  transitions::fade_in_picture(rig.program);

  ASSERT_EQ(rig.dac_writes.size(), 65u);  // the black palette, then 64 steps
  ASSERT_EQ(rig.pc.retrace_waits(), 64u);
  EXPECT_EQ(rig.dac_writes[1].bytes, raised(target, 1));  // every non-zero target at 1
  for (int k = 1; k <= 64; ++k) {
    SCOPED_TRACE(k);
    const auto& write = rig.dac_writes[static_cast<std::size_t>(k)];
    // One behind the index, unlike in the fade out: the black palette is entry 0, and it and the
    // first step both come before the first wait.
    EXPECT_EQ(write.waits_before, static_cast<std::uint64_t>(k - 1));
    EXPECT_EQ(write.bytes, raised(target, k));
  }
  EXPECT_EQ(dac(rig.pc), target);
  EXPECT_TRUE(std::ranges::equal(fields::fade_current.span(rig.image), target));
  EXPECT_TRUE(std::ranges::equal(fields::fade_target.span(rig.image), target));
  EXPECT_EQ(fields::fade_in_steps.get(rig.image), 0);
}

TEST(FadeInPicture, CounterFoundAtZeroGives256Steps) {
  ImageBuilder builder = fade_builder();
  builder.set(fields::fade_in_steps, std::uint8_t{0});
  TransitionRig rig(builder);

  transitions::fade_in_picture(rig.program);

  // The colours arrive by step 63 at the latest; the remaining steps leave them as they are.
  EXPECT_EQ(rig.pc.retrace_waits(), 256u);
  EXPECT_EQ(dac(rig.pc), picture_palette(rig));
  EXPECT_EQ(fields::fade_in_steps.get(rig.image), 0);
}

TEST(FadeRun, StartupFadeFadeInAndExitFadeTakeSixtyFourRetracesEach) {
  ImageBuilder builder = fade_builder();
  builder.set(fields::startup_effect, image::STARTUP_FADE_OUT)
      .set(fields::intro_effect, image::INTRO_FADE_IN)
      .set(fields::exit_effect, image::EXIT_FADE_OUT);
  auto image = builder.build();
  const auto palette = fields::picture_palette.span(image);
  const Components target(palette.begin(), palette.end());
  pc::Pc pc;
  RecordingHost host;
  // Waits 0 to 63 belong to the start-up fade and 64 to 127 to the fade in; after this one the
  // exit fade takes 129 to 192.
  host.key_at(128, {kEscPress});  // the first wait of the frame loop

  const std::optional<int> exit_code = run_presentation(image, pc, host);
  ASSERT_TRUE(exit_code);

  ASSERT_EQ(host.frames.size(), 64u + 64u + 1u + 64u);
  const auto frame_dac = [&](std::size_t wait) {
    return Components(host.frames[wait].dac.begin(), host.frames[wait].dac.end());
  };
  EXPECT_EQ(host.frames[0].mode, 0x03);  // the start-up fade darkens the text screen
  EXPECT_EQ(host.frames[63].mode, 0x03);
  EXPECT_EQ(frame_dac(63), Components(768, 0));
  EXPECT_EQ(host.frames[64].mode, 0x13);
  EXPECT_EQ(frame_dac(64), raised(target, 1));
  EXPECT_EQ(frame_dac(127), target);
  EXPECT_EQ(frame_dac(129), lowered(target, 1));
  EXPECT_EQ(frame_dac(192), Components(768, 0));
  EXPECT_EQ(exit_code, 0);
}

}  // namespace
}  // namespace vgaintro::testing
