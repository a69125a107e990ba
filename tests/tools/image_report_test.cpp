/*
 * Tests the two halves of the image report: decode_message, which turns the scrolling text into
 * readable command names, and limit_problems, which lists the limits an image's data breaks. The
 * first test takes a valid message and expects no problems; the second damages a fresh builder
 * image in one way per case and looks for the matching problem.
 */
#include "tools/image_report.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "image/fields.hpp"
#include "image/named_values.hpp"
#include "image_builder.hpp"

namespace vgaintro::tools {
namespace {

using namespace image;  // command codes
using testing::ImageBuilder;

// The operands 32, 48 and 2 must be taken as part of their command and not as characters. The byte
// 0x01 is neither a letter nor a command here and appears as its number, and the 'X' after the
// restart must not appear at all.
TEST(ImageReport, SpellsOutTheCommandsOfTheMessageAndStopsAtRestart) {
  auto image = ImageBuilder()
                   .text(std::vector<std::uint8_t>{'H', CMD_FASTER, CMD_CYCLE_ADD, 32, 48, 2, 'I',
                                                   CMD_CYCLE_DROP, CMD_PALETTE_COPY, 1, 3, 250,
                                                   CMD_SLOWER, 0x01, CMD_RESTART, 'X'})
                   .build();
  EXPECT_EQ(decode_message(image),
            "H{FASTER}{CYCLE 32..48 delay 2}I{DROP}{COPY 1..3 to 250}{SLOWER}{1}{RESTART}");
  EXPECT_TRUE(limit_problems(image).empty());
}

TEST(ImageReport, NamesEachLimitTheDataBreaks) {
  struct Case {
    const char* problem;
    // Applied to a new builder, so no case sees the damage of another.
    std::function<void(ImageBuilder&)> make;
  };
  const std::vector<Case> cases = {
      {"glyph_height 0", [](ImageBuilder& b) { b.set(fields::glyph_height, std::uint16_t{0}); }},
      {"glyph_width 256", [](ImageBuilder& b) { b.set(fields::glyph_width, std::uint16_t{256}); }},
      {"larger than scroll_buffer",
       [](ImageBuilder& b) { b.set(fields::path_width, std::uint16_t{8001}); }},
      {"end_screen_length 4001",
       [](ImageBuilder& b) { b.set(fields::end_screen_length, std::uint16_t{4001}); }},
      {"rise_step 3", [](ImageBuilder& b) { b.set(fields::rise_step, std::int16_t{3}); }},
      {"drop_step 0", [](ImageBuilder& b) { b.set(fields::drop_step, std::int16_t{0}); }},
      {"does not reach", [](ImageBuilder& b) { b.text(std::vector<std::uint8_t>{'A'}); }},
      {"draws no glyph",
       [](ImageBuilder& b) {
         // Commands alone: the text reaches its restart without a single character to show.
         b.text(std::vector<std::uint8_t>{CMD_FASTER, CMD_SLOWER, CMD_RESTART});
       }},
      {"finds no active cycle",
       [](ImageBuilder& b) {
         // The drop comes with no earlier add in the text.
         b.text(std::vector<std::uint8_t>{'A', CMD_CYCLE_DROP, CMD_RESTART});
       }},
      {"runs past colour 255",
       [](ImageBuilder& b) {
         // Copying colours 0 to 10 to 250 would end at 250 + 10 = 260.
         b.text(std::vector<std::uint8_t>{'A', CMD_PALETTE_COPY, 0, 10, 250, CMD_RESTART});
       }},
      {"leaves 1 colour cycles more",
       [](ImageBuilder& b) {
         // The added cycle is never dropped, so each pass through the text leaves one more behind.
         b.text(std::vector<std::uint8_t>{'A', CMD_CYCLE_ADD, 1, 2, 0, CMD_RESTART});
       }},
      {"below 0",
       [](ImageBuilder& b) {
         b.text(std::vector<std::uint8_t>{'A', CMD_SLOWER, CMD_SLOWER, CMD_FASTER, CMD_FASTER,
                                          CMD_RESTART});
       }},
      {"past the font sheet",
       [](ImageBuilder& b) { b.set(fields::glyph_offset, 'A', std::uint16_t{63'990}); }},
      {"outside the visible screen",
       [](ImageBuilder& b) { b.set(fields::column_offset, 5, std::uint16_t{64'000}); }},
  };
  for (const Case& c : cases) {
    ImageBuilder builder;
    c.make(builder);
    const auto problems = limit_problems(builder.image());
    bool found = false;
    // `problem` is only a fragment of the message, and other problems may be listed beside it.
    for (const std::string& p : problems) found = found || p.find(c.problem) != std::string::npos;
    EXPECT_TRUE(found) << c.problem;
  }
}

}  // namespace
}  // namespace vgaintro::tools
