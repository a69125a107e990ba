#include "sequence/effect_dispatch.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "image/fields.hpp"
#include "image/named_values.hpp"
#include "image_builder.hpp"
#include "recording_host.hpp"

namespace vgaintro::testing {
namespace {

// Retrace waits of each effect: every fade step, tile and split step waits for one.
int startup_waits(int value) { return value == image::STARTUP_FADE_OUT ? 64 : 0; }

int entry_or_exit_waits(int value) {
  switch (value) {
    case 2:  // fade
      return 64;
    case 3:  // tiles
      return 160;
    case 4:  // rise or drop with a step of 1
      return 403;
    default:  // the plain entry, no exit effect, and every value that names no effect
      return 0;
  }
}

// With a key already waiting when the first wait begins, the run is the start-up effect, the
// entry, one frame and the exit.
std::size_t waits_of_run(const image::Scalar<std::uint8_t>& setting, int value) {
  auto image = ImageBuilder().set(setting, static_cast<std::uint8_t>(value)).build();
  pc::Pc pc;
  RecordingHost host;
  host.key_at(0, {kEscPress});
  const std::optional<int> exit_code = run_presentation(image, pc, host);
  EXPECT_TRUE(exit_code);
  EXPECT_EQ(exit_code, 0);
  return host.frames.size();
}

TEST(EffectDispatch, EveryStartupValueRunsTheFadeOutOnlyForTwo) {
  for (int v = 0; v < 256; ++v) {
    EXPECT_EQ(waits_of_run(fields::startup_effect, v), 1u + startup_waits(v)) << v;
  }
}

TEST(EffectDispatch, EveryIntroValueRunsItsEntryAndValuesThatNameNoneRunNothing) {
  for (int v = 0; v < 256; ++v) {
    EXPECT_EQ(waits_of_run(fields::intro_effect, v), 1u + entry_or_exit_waits(v)) << v;
  }
}

TEST(EffectDispatch, EveryExitValueRunsItsExitAndValuesThatNameNoneRunNothing) {
  for (int v = 0; v < 256; ++v) {
    EXPECT_EQ(waits_of_run(fields::exit_effect, v), 1u + entry_or_exit_waits(v)) << v;
  }
}

}  // namespace
}  // namespace vgaintro::testing
