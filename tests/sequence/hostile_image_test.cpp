// Whole runs of images whose data block is random bytes: whatever the settings, tables and
// text hold, a run ends (through the key or the bound), touches nothing outside its own memory
// and leaves the emulated PC usable.
#include <gtest/gtest.h>

#include <random>

#include "image/fields.hpp"
#include "image_builder.hpp"
#include "recording_host.hpp"

namespace vgaintro::testing {
namespace {

TEST(HostileImages, RandomDataBlocksRunToTheirEndWithinBoundedWork) {
  for (std::uint32_t seed = 1; seed <= 60; ++seed) {
    ImageBuilder builder;
    auto& image = builder.image();
    std::mt19937 random(seed);
    auto block = fields::data_block.span(image);
    for (auto& b : block) b = static_cast<std::uint8_t>(random());
    if (seed % 3 == 0) {
      // Keep the effects plausible in a third of the runs so the transitions are reached too.
      fields::startup_effect.set(image, static_cast<std::uint8_t>(1 + seed % 2));
      fields::intro_effect.set(image, static_cast<std::uint8_t>(1 + seed % 4));
      fields::exit_effect.set(image, static_cast<std::uint8_t>(1 + (seed / 3) % 4));
    }
    const auto picture_before = builder.build();

    pc::Pc pc;
    RecordingHost host;
    host.key_at(40, {kEscPress});
    host.stop_at(3000);
    run_presentation(image, pc, host);
    SCOPED_TRACE(seed);
    EXPECT_LE(host.frames.size(), 3000u);
    // The picture and the font sheet are never written.
    EXPECT_TRUE(
        std::ranges::equal(fields::picture.span(image), fields::picture.span(picture_before)));
    const auto sheet = fields::font_sheet.span(image);
    const auto sheet_before = fields::font_sheet.span(picture_before);
    EXPECT_TRUE(std::equal(sheet.begin(), sheet.end() - 11, sheet_before.begin()));
  }
}

}  // namespace
}  // namespace vgaintro::testing
