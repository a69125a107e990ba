// The one set of limit rules: which transition steps end, which band pixels leave the screen,
// and where in the message each problem of a pass shows.
#include "image/limits.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "image/fields.hpp"
#include "image/named_values.hpp"
#include "image_builder.hpp"

namespace vgaintro::image {
namespace {

using testing::ImageBuilder;

std::vector<LimitProblem> problems_about(const IntroImage& image, LimitSubject subject) {
  std::vector<LimitProblem> found;
  for (const LimitProblem& p : check_limits(image)) {
    if (p.subject == subject) found.push_back(p);
  }
  return found;
}

// The drop as the transition runs it: the split line grows by the step while it is at most
// 401 (compared as signed 16-bit values); the line compare holds nine bits. Nullopt when the
// loop does not end within `bound` steps.
std::optional<int> last_split_line(int step, int bound = 70000) {
  std::int16_t line = 0;
  for (int calls = 0; calls < bound; ++calls) {
    line = static_cast<std::int16_t>(line + step);
    if (line > 401) return line;
  }
  return std::nullopt;
}

TEST(Limits, ADropStepIsValidExactlyWhenTheDropEndsOnALineTheLineCompareHolds) {
  for (int step = -600; step <= 1200; ++step) {
    const auto last = last_split_line(step);
    const bool ends = last && *last < 512;
    const IntroImage image = ImageBuilder().set(fields::drop_step, std::int16_t(step)).build();
    EXPECT_EQ(problems_about(image, LimitSubject::drop_step).empty(), ends) << "step " << step;
    EXPECT_EQ(drop_step_ends(step), ends) << "step " << step;
  }
  // The ranges as they are told to users.
  for (const auto& [first, last] : {std::pair{1, 127}, {134, 170}, {201, 255}, {402, 511}}) {
    EXPECT_TRUE(drop_step_ends(first) && drop_step_ends(last)) << first << ".." << last;
    EXPECT_FALSE(drop_step_ends(first - 1)) << first - 1;
    EXPECT_FALSE(drop_step_ends(last + 1)) << last + 1;
  }
}

TEST(Limits, ARiseStepIsValidExactlyWhenItDividesFourHundred) {
  for (int step = -3; step <= 401; ++step) {
    // The rise stops only at exactly 0, going down from 400.
    bool reaches_zero = false;
    for (int line = 400; line >= 0 && step > 0; line -= step)
      reaches_zero = reaches_zero || line == 0;
    EXPECT_EQ(rise_step_ends(step), reaches_zero) << "step " << step;
  }
}

struct BandCase {
  const char* name;
  std::function<void(ImageBuilder&)> make;
  const char* expected;  // a part of the problem's text, or null when the band stays on screen
};

void glyph_height(ImageBuilder& b, std::uint16_t height) { b.set(fields::glyph_height, height); }

const std::vector<BandCase>& band_cases() {
  static const std::vector<BandCase> cases = {
      {"the fixture, rows 150..180", [](ImageBuilder&) {}, nullptr},
      {"the bottom row exactly",
       [](ImageBuilder& b) {
         b.straight_path(152, 0, 172);
         glyph_height(b, 28);
       },
       nullptr},
      {"glyphs' lower rows below the bottom",
       [](ImageBuilder& b) {
         b.straight_path(152, 0, 190);
         glyph_height(b, 28);
       },
       "rows 10..27 (of 28) at path columns 0..151, 2736 pixels"},
      {"past the end of the window, round to the top",
       [](ImageBuilder& b) {
         b.straight_path(20, 300, 199);
         glyph_height(b, 3);
         b.set(fields::row_step, 1, std::int16_t{1550});
       },
       "rows 1..2 (of 3) at path columns 0..19"},
      {"rows going up past the top",
       [](ImageBuilder& b) {
         b.straight_path(10, 100, 2);
         glyph_height(b, 5);
         for (std::size_t r = 1; r < 50; ++r) b.set(fields::row_step, r, std::int16_t{-320});
       },
       "rows 3..4 (of 5) at path columns 0..9"},
      {"slanted rows past the right edge",
       [](ImageBuilder& b) {
         b.straight_path(10, 300, 10);
         glyph_height(b, 20);
         for (std::size_t r = 1; r < 50; ++r) b.set(fields::row_step, r, std::int16_t{321});
       },
       "at path columns 1..9"},
      {"slanted rows that stay inside",
       [](ImageBuilder& b) {
         b.straight_path(10, 280, 10);
         glyph_height(b, 20);
         for (std::size_t r = 1; r < 50; ++r) b.set(fields::row_step, r, std::int16_t{319});
       },
       nullptr},
  };
  return cases;
}

TEST(Limits, EveryPixelOfTheBandMustLieOnTheScreen) {
  for (const BandCase& c : band_cases()) {
    ImageBuilder builder;
    c.make(builder);
    const auto found = problems_about(builder.build(), LimitSubject::band);
    if (c.expected == nullptr) {
      EXPECT_TRUE(found.empty()) << c.name << ": " << found.front().text;
      continue;
    }
    ASSERT_EQ(found.size(), 1u) << c.name;
    EXPECT_NE(found[0].text.find(c.expected), std::string::npos) << c.name << ": " << found[0].text;
    EXPECT_EQ(found[0].text.find("the band leaves the screen"), 0u) << found[0].text;
  }
}

// A code names a tile exactly when its row nibble is 0..9; each order is told once, at its first
// code that names none, with how many there are.
TEST(Limits, EveryTileCodeOfBothOrdersNamesATile) {
  struct Case {
    std::vector<std::uint8_t> reveal;  // the order's first codes (the rest stay 0x00)
    std::vector<std::uint8_t> erase;
    const char* reveal_says;  // nullptr: no problem
    const char* erase_says;
  };
  const std::vector<Case> cases = {
      {{0x00, 0x9F, 0x5A}, {0x90, 0x0F}, nullptr, nullptr},
      {{0x9F, 0xA0},
       {},
       "reveal_order entry 1 is 0xA0, which names no tile (row in the high "
       "nibble 0..9, column in the low 0..15; 0x00..0x9F)",
       nullptr},
      {{},
       {0x12, 0xFF, 0x00, 0xB3},
       nullptr,
       "erase_order entry 1 is 0xFF, which names no tile "
       "(row in the high nibble 0..9, column in the low "
       "0..15; 0x00..0x9F); 2 entries in all"},
      {{0xA5}, {0xF0}, "reveal_order entry 0 is 0xA5", "erase_order entry 0 is 0xF0"},
  };
  for (const Case& c : cases) {
    const IntroImage image = ImageBuilder()
                                 .bytes(fields::reveal_order, c.reveal)
                                 .bytes(fields::erase_order, c.erase)
                                 .build();
    for (const auto& [subject, says] : {std::pair{LimitSubject::reveal_order, c.reveal_says},
                                        std::pair{LimitSubject::erase_order, c.erase_says}}) {
      const auto found = problems_about(image, subject);
      if (says == nullptr) {
        EXPECT_TRUE(found.empty()) << found.front().text;
        continue;
      }
      ASSERT_EQ(found.size(), 1u) << says;
      EXPECT_EQ(found[0].text.find(says), 0u) << found[0].text;
    }
  }
}

TEST(Limits, MessageProblemsSayWhereInTheTextTheyShow) {
  const IntroImage image = ImageBuilder()
                               .text(std::vector<std::uint8_t>{'A',        CMD_SLOWER,
                                                               CMD_SLOWER, CMD_FASTER,
                                                               CMD_FASTER, CMD_CYCLE_DROP,
                                                               'B',        CMD_PALETTE_COPY,
                                                               10,         20,
                                                               250,        CMD_CYCLE_ADD,
                                                               1,          9,
                                                               2,          CMD_CYCLE_ADD,
                                                               1,          9,
                                                               2,          CMD_RESTART})
                               .build();
  std::vector<std::pair<LimitSubject, int>> places;
  for (const LimitProblem& p : check_limits(image)) places.emplace_back(p.subject, p.text_index);
  const std::vector<std::pair<LimitSubject, int>> expected = {
      {LimitSubject::message, 2},  // the second {SLOWER} takes the speed below 0
      {LimitSubject::message, 5},  // the {DROP} finds no cycle
      {LimitSubject::message, 7},  // the copy runs past colour 255
      {LimitSubject::pass, 19},    // a cycle more at the restart (the {DROP} took one away)
  };
  EXPECT_EQ(places, expected);
  EXPECT_EQ(broken_limits(image)[0].find("the message at text index 2: {SLOWER}"), 0u)
      << broken_limits(image)[0];
}

TEST(Limits, AWellFormedImageKeepsThemAll) {
  EXPECT_TRUE(check_limits(ImageBuilder().build()).empty());
}

}  // namespace
}  // namespace vgaintro::image
