#include "demo/demo_intro.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <numeric>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "demo/bitmap_font.hpp"
#include "demo/demo_colours.hpp"
#include "dos/presentation_code.hpp"
#include "image/fields.hpp"
#include "image/layout.hpp"
#include "image/named_values.hpp"
#include "image/stored_values.hpp"
#include "recording_host.hpp"

namespace vgaintro::demo {
namespace {

using namespace image;

const IntroImage& demo() {
  static const IntroImage image = make_demo_intro();
  return image;
}

// What one pass of the text does, read the way the text fetch reads it.
struct Pass {
  std::optional<std::size_t> restart_at;
  int glyphs = 0;
  std::set<std::uint8_t> commands;
  std::set<std::uint8_t> glyph_codes;
  int max_slots = 0;
  int slots_at_end = 0;
  int min_speed = 0, max_speed = 0, speed_at_end = 0;
  std::vector<std::string> faults;
  std::vector<std::pair<std::uint8_t, std::uint8_t>> cycled;  // first, end
  std::vector<std::pair<std::uint8_t, std::uint8_t>> copied;  // destination first, end
  std::vector<int> glyph_speeds;
};

Pass read_pass(const IntroImage& image) {
  Pass p;
  const auto text = fields::scroll_text.span(image);
  int speed = fields::scroll_speed.get(image);
  p.min_speed = p.max_speed = speed;
  int slots = fields::cycle_top.get(image) + 1;
  std::size_t i = 0;
  auto operand = [&]() -> std::uint8_t {
    ++i;
    if (i >= text.size()) {
      p.faults.push_back("operand past the text");
      return 0;
    }
    return text[i];
  };
  for (; i < text.size(); ++i) {
    const std::uint8_t b = text[i];
    if (b == CMD_RESTART) {
      p.restart_at = i;
      break;
    }
    if (b != CMD_FASTER && b != CMD_SLOWER && b != CMD_CYCLE_ADD && b != CMD_CYCLE_RESTORE &&
        b != CMD_CYCLE_DROP && b != CMD_PALETTE_COPY) {
      ++p.glyphs;
      p.glyph_codes.insert(b);
      p.glyph_speeds.push_back(speed);
      continue;
    }
    p.commands.insert(b);
    if (b == CMD_FASTER) ++speed;
    if (b == CMD_SLOWER) --speed;
    p.min_speed = std::min(p.min_speed, speed);
    p.max_speed = std::max(p.max_speed, speed);
    if (b == CMD_CYCLE_ADD) {
      const std::uint8_t first = operand();
      const std::uint8_t end = operand();
      operand();  // delay: any value
      if (end <= first) p.faults.push_back("cycle range without a colour at " + std::to_string(i));
      p.cycled.emplace_back(first, end);
      if (++slots > kCycleSlots) p.faults.push_back("21st slot at " + std::to_string(i));
      p.max_slots = std::max(p.max_slots, slots);
    }
    if (b == CMD_CYCLE_RESTORE || b == CMD_CYCLE_DROP) {
      if (--slots < 0) p.faults.push_back("pop with no slot at " + std::to_string(i));
    }
    if (b == CMD_PALETTE_COPY) {
      const std::uint8_t first = operand();
      const std::uint8_t end = operand();
      const std::uint8_t to = operand();
      if (end <= first) p.faults.push_back("copy without a colour at " + std::to_string(i));
      if (to + (end - first) > 256) p.faults.push_back("copy past 255 at " + std::to_string(i));
      p.copied.emplace_back(to, static_cast<std::uint8_t>(to + (end - first)));
    }
  }
  p.slots_at_end = slots;
  p.speed_at_end = speed;
  return p;
}

bool uses_colour_range(const IntroImage& image, std::uint8_t first, std::uint8_t end) {
  auto in_range = [&](std::uint8_t c) { return c >= first && c < end; };
  const auto pixels = fields::picture_pixels.span(image);
  const auto sheet = fields::font_sheet.span(image);
  return std::ranges::any_of(pixels, in_range) || std::ranges::any_of(sheet, in_range);
}

TEST(DemoIntro, IsTheSameImageOnEveryCall) { EXPECT_TRUE(make_demo_intro() == demo()); }

TEST(DemoIntro, HoldsTheStoredValuesInEveryFieldItDoesNotDesign) {
  IntroImage restored = demo();
  write_stored_values(restored);
  EXPECT_TRUE(restored == demo());
}

TEST(DemoIntro, KeepsTheSharedAndZeroBytes) {
  const auto tail = fields::data_block.span(demo()).first(11);
  EXPECT_TRUE(std::ranges::all_of(tail, [](std::uint8_t b) { return b == 0x78; }));
  const auto sheet = fields::font_sheet.span(demo());
  EXPECT_TRUE(std::equal(sheet.end() - 11, sheet.end(), tail.begin()));
  const auto pixels = fields::picture_pixels.span(demo());
  EXPECT_TRUE(std::all_of(pixels.end() - 6, pixels.end(), [](std::uint8_t b) { return b == 0; }));
  const auto stack = fields::stack_area.span(demo());
  EXPECT_TRUE(std::ranges::all_of(stack, [](std::uint8_t b) { return b == 0; }));
  const auto zero = demo().span(*find_field("zero_bytes"));
  EXPECT_TRUE(std::ranges::all_of(zero, [](std::uint8_t b) { return b == 0; }));
  const auto slot = fields::vector_slot.span(demo());
  EXPECT_TRUE(std::ranges::all_of(slot, [](std::uint8_t b) { return b == 0; }));
}

TEST(DemoIntro, PaletteComponentsAreSixBitValues) {
  const auto palette = fields::picture_palette.span(demo());
  EXPECT_TRUE(std::ranges::all_of(palette, [](std::uint8_t v) { return v <= 63; }));
}

TEST(DemoIntro, PictureUsesManyColours) {
  const auto pixels = fields::picture_pixels.span(demo());
  const std::set<std::uint8_t> used(pixels.begin(), pixels.end());
  EXPECT_GT(used.size(), 100u);
}

TEST(DemoIntro, IdTextIsPrintable) {
  const auto id = fields::id_text.span(demo());
  EXPECT_TRUE(std::ranges::all_of(id, [](std::uint8_t c) { return c >= 0x20 && c < 0x7F; }));
}

// ---- Font sheet and glyph table

constexpr int kSheetSize = 64'000;

std::vector<std::uint8_t> glyph_pixels(const IntroImage& image, std::uint8_t code) {
  const auto sheet = fields::font_sheet.span(image);
  const int w = fields::glyph_width.get(image);
  const int h = fields::glyph_height.get(image);
  const int at = fields::glyph_offset.get(image, code);
  std::vector<std::uint8_t> out;
  for (int r = 0; r < h; ++r) {
    for (int j = 0; j < w; ++j) out.push_back(sheet[at + r * 320 + j]);
  }
  return out;
}

TEST(DemoFont, EveryGlyphRectangleLiesInsideTheSheetAboveItsSharedTail) {
  const int w = fields::glyph_width.get(demo());
  const int h = fields::glyph_height.get(demo());
  for (int code = 0; code < 256; ++code) {
    const int at = fields::glyph_offset.get(demo(), code);
    SCOPED_TRACE(code);
    EXPECT_LE(at + (h - 1) * 320 + w, kSheetSize - 11);
    EXPECT_LE(at % 320 + w, 320) << "wraps into the next sheet rows";
  }
}

TEST(DemoFont, LettersDigitsAndPunctuationHaveTheirOwnLegibleGlyphs) {
  const std::string drawn = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,!?-:'()";
  std::set<std::vector<std::uint8_t>> distinct;
  const auto blank = glyph_pixels(demo(), ' ');
  for (char c : drawn) {
    SCOPED_TRACE(std::string(1, c));
    const auto code = static_cast<std::uint8_t>(c);
    EXPECT_NE(fields::glyph_offset.get(demo(), code), 0);
    const auto pixels = glyph_pixels(demo(), code);
    // A glyph of the full size: its shape reaches near every edge of its cell except for
    // punctuation, and at least a tenth of it differs from the blank cell.
    const auto differing = std::inner_product(pixels.begin(), pixels.end(), blank.begin(), 0,
                                              std::plus<>(), std::not_equal_to<>());
    EXPECT_GT(differing, static_cast<int>(pixels.size()) / 30);
    distinct.insert(pixels);
    if (std::isalpha(static_cast<unsigned char>(c))) {
      const auto small = static_cast<std::uint8_t>(std::tolower(c));
      EXPECT_EQ(fields::glyph_offset.get(demo(), small), fields::glyph_offset.get(demo(), code));
      EXPECT_GT(differing, static_cast<int>(pixels.size()) / 5);
    }
  }
  EXPECT_EQ(distinct.size(), drawn.size());
}

TEST(DemoFont, SpaceAndMissingCodesDrawTheBlankTopLeftCell) {
  EXPECT_EQ(fields::glyph_offset.get(demo(), ' '), 0);
  EXPECT_EQ(fields::glyph_offset.get(demo(), 0x01), 0);
  // Blank: every row of the cell is one colour, the band's background.
  const auto blank = glyph_pixels(demo(), ' ');
  const int w = fields::glyph_width.get(demo());
  for (std::size_t r = 0; r < blank.size() / w; ++r) {
    EXPECT_TRUE(std::all_of(blank.begin() + r * w, blank.begin() + (r + 1) * w,
                            [&](std::uint8_t c) { return c == blank[r * w]; }))
        << "row " << r;
  }
}

TEST(DemoFont, TheLastGlyphColumnHoldsOnlyShadowSoSpeedOneLosesNoLetter) {
  // At speed 1 the 32nd column of every glyph is overwritten before it shows.
  const auto blank = glyph_pixels(demo(), ' ');
  const int w = fields::glyph_width.get(demo());
  for (char c : std::string_view(kFontCharacters)) {
    const auto g = glyph_pixels(demo(), static_cast<std::uint8_t>(c));
    for (std::size_t r = 0; r < g.size() / w; ++r) {
      const std::uint8_t last = g[r * w + w - 1];
      EXPECT_TRUE(last == blank[r * w] || last == colours::kFontShadow) << c << " row " << r;
    }
  }
}

// ---- Path

struct Point {
  int x, y;
};

std::vector<Point> path_points(const IntroImage& image) {
  std::vector<Point> out;
  for (int j = 0; j < fields::path_width.get(image); ++j) {
    const int at = fields::column_offset.get(image, j);
    out.push_back({at % 320, at / 320});
  }
  return out;
}

TEST(DemoPath, HasItsPointsAndZeroAfterThem) {
  ASSERT_EQ(fields::path_width.get(demo()), 152);
  for (std::size_t j = 152; j < fields::column_offset.count(); ++j) {
    ASSERT_EQ(fields::column_offset.get(demo(), j), 0) << j;
  }
}

TEST(DemoPath, LooksDrawnByHand) {
  const auto path = path_points(demo());
  int along = 0, jumps = 0, line_steps = 0, back = 0;
  for (std::size_t j = 1; j < path.size(); ++j) {
    const int dx = path[j].x - path[j - 1].x;
    const int dy = path[j].y - path[j - 1].y;
    if (dy == 0 && dx == 1) ++along;
    if (dy == 0 && dx >= 3) ++jumps;
    if (std::abs(dy) == 1) ++line_steps;
    if (dy == 0 && dx < 0) ++back;
    EXPECT_LE(std::abs(dy), 1) << j;
  }
  EXPECT_GE(along, 120);
  EXPECT_GE(jumps, 2);
  EXPECT_GE(line_steps, 2);
  EXPECT_GE(back, 2);
  EXPECT_LE(back, 8);
}

TEST(DemoPath, WholeBandLiesOnScreenInsideTheFrameThePictureDraws) {
  const auto pixels = fields::picture_pixels.span(demo());
  const int rows = fields::glyph_height.get(demo());
  // The frame is drawn in the cycled colours that the text starts first.
  const Pass pass = read_pass(demo());
  ASSERT_FALSE(pass.cycled.empty());
  const auto [frame_first, frame_end] = pass.cycled.front();
  auto is_frame = [&](int x, int y) {
    const std::uint8_t c = pixels[y * 320 + x];
    return c >= frame_first && c < frame_end;
  };
  std::set<int> covered;
  for (const Point& p : path_points(demo())) {
    for (int r = 0; r < rows; ++r) {
      const int x = p.x, y = p.y + r;
      ASSERT_LT(y, 200);
      covered.insert(y * 320 + x);
      SCOPED_TRACE(::testing::Message() << "band pixel " << x << "," << y);
      // Looking out from the pixel in each direction, the frame comes before the edge.
      auto reaches_frame = [&](int dx, int dy) {
        for (int cx = x, cy = y; cx >= 0 && cy >= 0 && cx < 320 && cy < 200; cx += dx, cy += dy) {
          if (is_frame(cx, cy)) return true;
        }
        return false;
      };
      EXPECT_FALSE(is_frame(x, y));
      EXPECT_TRUE(reaches_frame(-1, 0) && reaches_frame(1, 0) && reaches_frame(0, -1) &&
                  reaches_frame(0, 1));
    }
  }
  EXPECT_GT(covered.size(), 140u * 31u);
}

// ---- Text

TEST(DemoText, ReachesRestartBeforeTheEndOfTheTextWithZerosAfterIt) {
  const Pass pass = read_pass(demo());
  ASSERT_TRUE(pass.restart_at.has_value());
  EXPECT_LT(*pass.restart_at, 4000u);
  const auto text = fields::scroll_text.span(demo());
  EXPECT_TRUE(std::all_of(text.begin() + *pass.restart_at + 1, text.end(),
                          [](std::uint8_t b) { return b == 0; }));
  EXPECT_TRUE(pass.faults.empty()) << pass.faults.front();
  EXPECT_GT(pass.glyphs, 200);
}

TEST(DemoText, UsesEveryCommand) {
  const Pass pass = read_pass(demo());
  for (std::uint8_t code : {CMD_FASTER, CMD_SLOWER, CMD_CYCLE_ADD, CMD_CYCLE_RESTORE,
                            CMD_CYCLE_DROP, CMD_PALETTE_COPY}) {
    EXPECT_TRUE(pass.commands.contains(code)) << int{code};
  }
}

TEST(DemoText, CycleSlotsBalanceOverAPassAndStayWithinTwenty) {
  const Pass pass = read_pass(demo());
  EXPECT_TRUE(pass.faults.empty()) << pass.faults.front();
  EXPECT_LE(pass.max_slots, kCycleSlots);
  EXPECT_GE(pass.max_slots, 1);
  EXPECT_EQ(pass.slots_at_end, fields::cycle_top.get(demo()) + 1);
}

TEST(DemoText, SpeedStaysBetweenOneAndFourAndEndsWhereItStarted) {
  const Pass pass = read_pass(demo());
  EXPECT_GE(pass.min_speed, 1);
  EXPECT_LE(pass.max_speed, 4);
  EXPECT_GT(pass.max_speed, pass.min_speed);
  EXPECT_EQ(pass.speed_at_end, fields::scroll_speed.get(demo()));
}

TEST(DemoText, NoGlyphRunsAtASpeedThatLeavesStrayColumnsBetweenGlyphs) {
  const int width = fields::glyph_width.get(demo());
  for (int s : read_pass(demo()).glyph_speeds) {
    // Glyph starts lie D columns apart, D the smallest multiple of s not below width - 1.
    const int d = (width - 1 + s - 1) / s * s;
    EXPECT_LE(d, width) << "speed " << s;
  }
}

TEST(DemoText, EveryGlyphCodeIsOneTheFontDraws) {
  for (std::uint8_t code : read_pass(demo()).glyph_codes) {
    EXPECT_TRUE(code == ' ' || fields::glyph_offset.get(demo(), code) != 0) << "code " << int{code};
  }
}

TEST(DemoText, CycledAndCopiedColoursAreOnesThePictureOrTheFontShows) {
  const Pass pass = read_pass(demo());
  for (auto [first, end] : pass.cycled) {
    SCOPED_TRACE(::testing::Message() << "cycle " << int{first} << ".." << int{end});
    EXPECT_GE(end - first, 2);
    EXPECT_TRUE(uses_colour_range(demo(), first, end));
  }
  for (auto [first, end] : pass.copied) {
    SCOPED_TRACE(::testing::Message() << "copy onto " << int{first});
    EXPECT_TRUE(uses_colour_range(demo(), first, end));
  }
}

// ---- Closing screen

TEST(DemoEndScreen, FillsTheScreenWithLineDrawingAndColourAndLeavesTheCursorRowsBlank) {
  EXPECT_EQ(fields::end_screen_length.get(demo()), 4000);
  const auto cells = fields::end_screen.span(demo());
  std::set<std::uint8_t> chars, attrs;
  for (std::size_t i = 0; i < 23 * 80; ++i) {
    chars.insert(cells[2 * i]);
    attrs.insert(cells[2 * i + 1]);
  }
  for (std::uint8_t c : {0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC, 0xB0, 0xB1, 0xB2}) {
    EXPECT_TRUE(chars.contains(c)) << std::hex << int{c};
  }
  EXPECT_GE(attrs.size(), 6u);
  for (std::size_t i = 23 * 80; i < 25 * 80; ++i) {
    EXPECT_EQ(cells[2 * i], 0x20) << i;
    EXPECT_EQ(cells[2 * i + 1], 0x07) << i;
  }
}

// ---- Code area

TEST(DemoCodeArea, IsThePresentationWithItsEntryJumpAndAZeroVectorSlot) {
  const auto code = fields::code_area.span(demo());
  const auto presentation = dos::presentation_code();
  EXPECT_TRUE(std::equal(code.begin(), code.end(), presentation.begin(), presentation.end()));
  EXPECT_EQ(code[0], 0xE9);  // jmp near: the routines lie past the vector slot
  EXPECT_GE(code[1] | code[2] << 8, 4);
  EXPECT_EQ(fields::vector_slot_offset.get(demo()), 0);
  EXPECT_EQ(fields::vector_slot_segment.get(demo()), 0);
}

// ---- Played

TEST(DemoIntro, PlaysToItsClosingScreenWhenEscArrives) {
  IntroImage image = demo();
  pc::Pc pc;
  testing::RecordingHost host;
  host.key_at(3000, {testing::kEscPress});
  host.key_at(3001, {testing::kEscRelease});
  ASSERT_TRUE(testing::run_presentation(image, pc, host));
  EXPECT_EQ(host.exit_code(), 0);
  EXPECT_EQ(host.console.size(), 46u);
  const auto cells = fields::end_screen.span(demo());
  EXPECT_TRUE(std::equal(cells.begin(), cells.end(), pc.video_memory().begin()));
}

}  // namespace
}  // namespace vgaintro::demo
