/*
 * Runs the scroller one frame at a time and compares screen bytes, strip bytes and image fields
 * with expected values. When a glyph is due, a frame reads the text up to it, draws it into the
 * margin right of the shown columns, moves the strip left by the speed and copies the shown
 * columns along the path. Speed 0 keeps the strip still, which lets the blit and glyph tests look
 * at one step alone. Every test builds its own image and rig, so no state passes between them.
 */
#include "scroller/scroll_frame.hpp"

#include <gtest/gtest.h>

#include <string>

#include "scroller_rig.hpp"

namespace vgaintro::testing {
namespace {

using image::CMD_CYCLE_ADD;
using image::CMD_CYCLE_DROP;
using image::CMD_FASTER;
using image::CMD_PALETTE_COPY;
using image::CMD_RESTART;
using image::CMD_SLOWER;

// The builder's path: 152 points along screen row 150 from column 84.
constexpr std::uint32_t kPathRow = 150;
constexpr std::uint32_t kPathX = 84;
constexpr std::uint32_t kPathWidth = 152;
// A strip row is the shown columns plus a margin one glyph wide, 184 bytes. Rows lie back to back,
// so byte 184 is row 1, column 0.
constexpr std::uint32_t kRowLength = kPathWidth + 32;

// Screen offset of a band cell, at 320 bytes a line: band(1, 0) is 151 * 320 + 84 = 48404.
std::uint32_t band(std::uint32_t row, std::uint32_t column) {
  return (kPathRow + row) * 320 + kPathX + column;
}

// A two-row font whose glyph 'a' tells its columns apart: row 0 holds 1..32, row 1 41..72. With
// `loaded` the strip starts as 200 + (byte index % 50), so bytes that come from the loaded strip
// can be told from glyph bytes.
ImageBuilder two_row_font(std::int16_t speed, bool loaded) {
  ImageBuilder b;
  b.set(fields::glyph_height, std::uint16_t{2}).set(fields::scroll_speed, speed);
  auto sheet = fields::font_sheet.span(b.image());
  for (std::size_t j = 0; j < 32; ++j) {
    sheet[j] = static_cast<std::uint8_t>(1 + j);
    // The sheet is 320 bytes wide, so the glyph's second row starts 320 bytes after its first.
    sheet[320 + j] = static_cast<std::uint8_t>(41 + j);
  }
  b.set(fields::glyph_offset, 'a', std::uint16_t{0});
  if (loaded) {
    std::vector<std::uint8_t> strip(2 * kRowLength);
    for (std::size_t i = 0; i < strip.size(); ++i)
      strip[i] = static_cast<std::uint8_t>(200 + i % 50);
    b.bytes(fields::scroll_buffer, strip);
  }
  b.text("a");
  return b;
}

std::vector<std::uint8_t> band_row(const ScrollerRig& rig, std::uint32_t row) {
  std::vector<std::uint8_t> out;
  for (std::uint32_t c = 0; c < kPathWidth; ++c) out.push_back(rig.screen(band(row, c)));
  return out;
}

// Accepts what row 1 can hold in the loaded font: glyph bytes 41..72 or kept strip bytes 200..249.
// Row 0's glyph bytes 1..32 fall outside both ranges, so a glyph column showing in a gap fails.
bool row_one_byte(std::uint8_t v) { return (v >= 41 && v <= 72) || (v >= 200 && v <= 249); }

// Expected layout for one speed. Glyphs stand speed * frames_per_glyph columns apart: speed 3
// takes 11 frames, so 33 columns, 32 shown and 1 of gap. At speed 1 the distance is 31, and the
// next glyph covers the last column of the one before.
struct SpacingCase {
  std::int16_t speed;
  int frames_per_glyph;
  std::vector<int> starts;  // band columns where a glyph's first column shows, right to left
  int shown;                // columns of each glyph that reach the screen
  int gap;                  // columns between one glyph and the next
};

class GlyphSpacing : public ::testing::TestWithParam<SpacingCase> {};

TEST_P(GlyphSpacing, GlyphStartsFallOneSpacingApartAndGapsShowTheNextRowsFirstBytes) {
  const SpacingCase& c = GetParam();
  ScrollerRig rig(two_row_font(c.speed, true));
  // Even speed 1 moves the strip 400 bytes here, more than the 368 bytes it holds.
  rig.frames(400);  // long past the loaded strip leaving the band
  // A frame that draws restarts the phase, which then holds just the speed. This marks the drawing
  // frame, when the newest glyph's first column stands at 152 - speed.
  auto drew = [&] { return fields::scroll_phase.get(rig.image) == c.speed; };
  // The slowest case draws every 31 frames, so 64 tries are enough; the bound ends the loop if no
  // glyph comes.
  for (int i = 0; i < 64 && !drew(); ++i) rig.frame();
  ASSERT_TRUE(drew());
  const auto row0 = band_row(rig, 0);

  std::vector<int> starts;
  for (int col = kPathWidth - 1; col >= 0; --col) {
    // The value 1 occurs only in a glyph's first column in row 0; neither row 1 nor the loaded
    // strip contains it.
    if (row0[static_cast<std::size_t>(col)] == 1) starts.push_back(col);
  }
  EXPECT_EQ(starts, c.starts);

  const int spacing = c.shown + c.gap;
  for (int col = 0; col < static_cast<int>(kPathWidth); ++col) {
    // Column within its glyph and gap, counted from the newest start. The second modulo is needed
    // because % keeps the sign: at speed 3, column 0 gives -149 % 33 = -17, then 16, so byte 17 is
    // expected there.
    const int into = ((col - c.starts.front()) % spacing + spacing) % spacing;
    const std::uint8_t v = row0[static_cast<std::size_t>(col)];
    if (into < c.shown) {
      EXPECT_EQ(v, 1 + into) << "column " << col;
    } else {
      EXPECT_TRUE(row_one_byte(v)) << "column " << col << " holds " << int{v};
    }
  }

  int frames = 1;
  // The first frame runs in the loop header and is already counted, so a glyph on every frame
  // gives 1.
  for (rig.frame(); !drew() && frames < 64; rig.frame()) ++frames;
  EXPECT_EQ(frames, c.frames_per_glyph);
}

INSTANTIATE_TEST_SUITE_P(Speeds, GlyphSpacing,
                         ::testing::Values(SpacingCase{1, 31, {151, 120, 89, 58, 27}, 31, 0},
                                           SpacingCase{2, 16, {150, 118, 86, 54, 22}, 32, 0},
                                           SpacingCase{3, 11, {149, 116, 83, 50, 17}, 32, 1},
                                           SpacingCase{4, 8, {148, 116, 84, 52, 20}, 32, 0},
                                           SpacingCase{31, 1, {121, 90, 59, 28}, 31, 0},
                                           SpacingCase{32, 1, {120, 88, 56, 24}, 32, 0},
                                           SpacingCase{40, 1, {112, 72, 32}, 32, 8}),
                         [](const auto& info) {
                           return "Speed" + std::to_string(info.param.speed);
                         });

TEST(ScrollFrame, FirstFrameShowsTheGlyphsFirstColumnsAtTheLastPathPointsOverThePicture) {
  ScrollerRig rig(two_row_font(3, false));
  // A fill value that neither the font nor the empty strip contains shows which bytes the frame
  // wrote.
  std::ranges::fill(rig.pc.frame_buffer(), 0xEE);
  rig.frame();
  // The empty strip's zeros are copied like any other byte, so they replace the picture across the
  // band.
  std::vector<std::uint8_t> row0(kPathWidth, 0);
  std::vector<std::uint8_t> row1(kPathWidth, 0);
  row0[149] = 1, row0[150] = 2, row0[151] = 3;
  row1[149] = 41, row1[150] = 42, row1[151] = 43;
  EXPECT_EQ(band_row(rig, 0), row0);
  EXPECT_EQ(band_row(rig, 1), row1);
  // The line below the band and the byte left of it must keep the picture.
  EXPECT_EQ(rig.screen(band(2, 0)), 0xEE);
  EXPECT_EQ(rig.screen(band(0, 0) - 1), 0xEE);
}

TEST(ScrollFrame, GapColumnsHoldTheNextRowsFirstBytesAndInTheLastRowItsOldMarginBytes) {
  ScrollerRig rig(two_row_font(40, true));
  auto columns = [&](std::uint32_t row, std::uint32_t from) {
    std::vector<int> out;
    for (std::uint32_t c = from; c < from + 8; ++c) out.push_back(rig.screen(band(row, c)));
    return out;
  };
  rig.frame();
  for (std::uint32_t j = 0; j < 32; ++j) {
    EXPECT_EQ(rig.screen(band(0, 112 + j)), 1 + j);
    EXPECT_EQ(rig.screen(band(1, 112 + j)), 41 + j);  // up to the strip's very last byte moved
  }
  // The move treats the strip as one run of bytes, so row 0 is refilled from row 1: column 144
  // takes byte 144 + 40 = 184, loaded as 200 + 184 % 50 = 234.
  EXPECT_EQ(columns(0, 144), (std::vector<int>{234, 235, 236, 237, 238, 239, 240, 241}));
  // Row 1, column 144 is byte 328. Its source, 368, lies past the strip's end, so it keeps its
  // loaded value 200 + 328 % 50 = 228.
  EXPECT_EQ(columns(1, 144), (std::vector<int>{228, 229, 230, 231, 232, 233, 234, 235}));
  rig.frame();
  EXPECT_EQ(columns(0, 104), (std::vector<int>{234, 235, 236, 237, 238, 239, 240, 241}));
  // Byte 184 now holds what the first frame brought there from byte 224, loaded as 200 + 224 % 50
  // = 224.
  EXPECT_EQ(columns(0, 144), (std::vector<int>{224, 225, 226, 227, 228, 229, 230, 231}));
  EXPECT_EQ(columns(1, 104), (std::vector<int>{228, 229, 230, 231, 232, 233, 234, 235}));
  // The strip's last 40 bytes receive nothing from a move, so these eight stay the same on every
  // frame.
  EXPECT_EQ(columns(1, 144), (std::vector<int>{228, 229, 230, 231, 232, 233, 234, 235}));
}

TEST(ScrollFrame, AtSpeedZeroEveryFrameDrawsAGlyphWhileTheBandShowsTheLoadedStrip) {
  ImageBuilder b = two_row_font(0, true);
  b.text("abcdef");
  ScrollerRig rig(b);
  for (std::uint16_t k = 0; k < 5; ++k) {
    rig.frame();
    EXPECT_EQ(fields::text_pos.get(rig.image), k);
  }
  // The builder's cell of 'e' (code 101) is filled with colour 141.
  EXPECT_EQ(rig.strip(kPathWidth), 141);
  // The glyphs drawn so far lie in the margin, outside the shown columns, so the band still shows
  // the loaded bytes.
  for (std::uint32_t c = 0; c < kPathWidth; ++c) {
    EXPECT_EQ(rig.screen(band(0, c)), 200 + c % 50);
    EXPECT_EQ(rig.screen(band(1, c)), 200 + (kRowLength + c) % 50);
  }
}

TEST(ScrollFrame, AfterSpeedZeroTheNextGlyphTakesThePlaceOfTheOneDrawnWhenTheSpeedReachedZero) {
  ImageBuilder stopping;
  stopping.text(Text{'a', CMD_SLOWER, 'b', 'c', 'd', CMD_FASTER, 'e', 'f', CMD_RESTART});
  ImageBuilder straight;
  straight.text(Text{'a', 'e', 'f', CMD_RESTART});
  ScrollerRig stop(stopping);
  ScrollerRig ref(straight);
  // 'a' is drawn on frame 0 and the next glyph is due on frame 31, so the stop begins after frame
  // 30. The reference runs one frame further, to hold the picture that frame 30 must leave.
  stop.frames(30);
  ref.frames(31);
  const auto before = ref.window();
  // Frame 30 moves as usual; 31, 32 and 33 read 'b', 'c', 'd' at speed 0 and stand still.
  for (int k = 30; k <= 33; ++k) {
    stop.frame();
    EXPECT_EQ(stop.window(), before) << "frame " << k;
  }
  // From frame 34 on, 'e' follows 'a' exactly as if the text had held no stop: three frames late.
  for (int k = 31; k < 120; ++k) {  // the second pass stops again at 124
    stop.frame();
    ref.frame();
    ASSERT_EQ(stop.window(), ref.window()) << "reference frame " << k;
  }
  // Cells of 'b', 'c', 'd' are colours 138..140: none of them ever showed.
  const auto shown = stop.window();
  for (std::uint8_t colour : {138, 139, 140}) EXPECT_EQ(std::ranges::count(shown, colour), 0);
}

TEST(ScrollFrame, ARunOfCommandsBetweenTwoGlyphsCostsNoFrameAndNoColumn) {
  ImageBuilder plain;
  plain.text("ab");
  ImageBuilder commands;
  // The speed goes up before it goes down, so it never touches 0 and ends unchanged. CMD_CYCLE_ADD
  // and CMD_PALETTE_COPY each take the three bytes after them, which must not be drawn as glyphs.
  commands.text(Text{'a', CMD_FASTER, CMD_SLOWER, CMD_CYCLE_ADD, 5, 9, 0, CMD_CYCLE_DROP,
                     CMD_PALETTE_COPY, 3, 4, 3, CMD_FASTER, CMD_SLOWER, 'b', CMD_RESTART});
  ScrollerRig a(plain);
  ScrollerRig b(commands);
  for (int k = 0; k < 140; ++k) {
    a.frame();
    b.frame();
    // Windows hold colour numbers, not colours, so the palette commands cannot make them differ.
    ASSERT_EQ(a.window(), b.window()) << "frame " << k;
    ASSERT_EQ(fields::scroll_phase.get(a.image), fields::scroll_phase.get(b.image));
  }
}

TEST(ScrollFrame, RestartAtTheMessageEndRepeatsItWithoutAGap) {
  ImageBuilder restarting;
  restarting.text("ab");
  ImageBuilder long_text;
  // At 31 frames a glyph, 600 frames draw 20 glyphs. This text has 60 and does not reach its own
  // restart, so it serves as the gapless reference.
  long_text.text(repeat(Text{'a', 'b'}, 30) + Text{CMD_RESTART});
  ScrollerRig a(restarting);
  ScrollerRig b(long_text);
  for (int k = 0; k < 600; ++k) {
    a.frame();
    b.frame();
    ASSERT_EQ(a.window(), b.window()) << "frame " << k;
  }
}

TEST(ScrollFrame, SpeedCommandsActOnTheShiftAndPhaseOfTheFrameThatReadsThem) {
  ImageBuilder b = two_row_font(1, false);
  b.text(Text{CMD_FASTER, CMD_FASTER, 'a', CMD_RESTART});
  ScrollerRig rig(b);
  rig.frame();
  // Both commands are read before the strip moves: the speed goes from 1 to 3, and this same frame
  // shifts by 3, placing the glyph at column 152 - 3 = 149.
  EXPECT_EQ(fields::scroll_speed.get(rig.image), 3);
  EXPECT_EQ(fields::scroll_phase.get(rig.image), 3);
  EXPECT_EQ(rig.screen(band(0, 149)), 1);
}

TEST(ScrollFrame, WithGlyphWidthPlusSpeedAbove257ThePhaseWrapsBelowTheThresholdAndCountsOn) {
  ImageBuilder b;
  b.set(fields::glyph_width, std::uint16_t{200}).set(fields::scroll_speed, std::int16_t{150});
  b.text("ab");
  ScrollerRig rig(b);
  std::vector<int> phases;
  std::vector<int> positions;
  for (int k = 0; k < 6; ++k) {
    rig.frame();
    phases.push_back(fields::scroll_phase.get(rig.image));
    positions.push_back(fields::text_pos.get(rig.image));
  }
  // The phase is a byte, and a glyph is due once it reaches the width less one, here 199. After
  // 150 comes 300 - 256 = 44, then 194, still too low, then 344 - 256 = 88, then 238, which lets
  // the sixth frame draw the next glyph.
  EXPECT_EQ(phases, (std::vector<int>{150, 44, 194, 88, 238, 150}));
  EXPECT_EQ(positions, (std::vector<int>{0, 0, 0, 0, 0, 1}));
}

// --- the blit along the path ---

struct BlitCase {
  std::string name;
  std::vector<std::uint16_t> columns;
  std::int16_t step0;
  std::int16_t step1;
  std::vector<std::pair<std::uint32_t, int>> expected;  // screen offset, byte
};

class PathBlit : public ::testing::TestWithParam<BlitCase> {};

// A still two-row strip, row 0 holding 10 + column and row 1 50 + column.
TEST_P(PathBlit, BytesLandAtTheColumnOffsetPlusTheRowStepsWrappedInTheWindow) {
  const BlitCase& c = GetParam();
  ImageBuilder b;
  // The path is as wide as the case has columns, so a strip row is that width plus the 4-column
  // margin.
  const auto width = static_cast<std::uint16_t>(c.columns.size());
  b.set(fields::glyph_height, std::uint16_t{2})
      .set(fields::glyph_width, std::uint16_t{4})
      .set(fields::scroll_speed, std::int16_t{0})
      .set(fields::path_width, width)
      .set(fields::row_step, 0, c.step0)
      .set(fields::row_step, 1, c.step1);
  for (std::size_t j = 0; j < c.columns.size(); ++j) b.set(fields::column_offset, j, c.columns[j]);
  // The glyph drawn in this frame goes into the margin, and speed 0 moves nothing, so the numbered
  // columns reach the blit unchanged.
  std::vector<std::uint8_t> strip(2 * (width + 4u), 0);
  for (std::size_t j = 0; j < width; ++j) {
    strip[j] = static_cast<std::uint8_t>(10 + j);
    strip[width + 4 + j] = static_cast<std::uint8_t>(50 + j);
  }
  b.bytes(fields::scroll_buffer, strip);
  ScrollerRig rig(b);
  rig.frame();
  for (const auto& [offset, value] : c.expected) {
    EXPECT_EQ(rig.screen(offset), value) << "offset " << offset;
  }
}

std::vector<std::uint16_t> run_from(std::uint16_t first, int length) {
  std::vector<std::uint16_t> out;
  // The cast wraps offsets past 65535 to 0, so a run can cross the end of the window.
  for (int j = 0; j < length; ++j) out.push_back(static_cast<std::uint16_t>(first + j));
  return out;
}

std::vector<BlitCase> blit_cases() {
  // Row 0 lands at column offset + step0 and row 1 at that plus step1, modulo 65536. With offset
  // 100 and steps 0 and -320, row 1 lands at -220, which is 65316. Where two bytes share an
  // offset, the later column or row must remain.
  std::vector<BlitCase> cases = {
      {"LaterColumnWins",
       {1000, 1000, 2000, 1999},
       0,
       320,
       {{1000, 11}, {2000, 12}, {1999, 13}, {1320, 51}, {2320, 52}, {2319, 53}}},
      {"LaterRowWins", {1000, 1001}, 0, 0, {{1000, 50}, {1001, 51}}},
      {"RowStepMovesTheNextRowFromTheOneAbove",
       {1000, 1001, 1002},
       0,
       1,
       {{1000, 10}, {1001, 50}, {1002, 51}, {1003, 52}}},
      {"FirstRowStepCountsAndOffsetsPast65535WrapToTheTop",
       {65534, 65535, 63999},
       1,
       320,
       {{65535, 10}, {0, 11}, {64000, 12}, {319, 50}, {320, 51}, {64320, 52}}},
      {"NegativeRowStepWrapsBelowZero", {100}, 0, -320, {{100, 10}, {65316, 50}}},
  };
  BlitCase across{"LongRunAcrossTheWindowEnd", run_from(65520, 40), 0, 320, {}};
  for (std::uint32_t j = 0; j < 40; ++j) {
    // The first 16 columns fill 65520..65535 and the other 24 go on from offset 0. Row 1 starts at
    // 65840 - 65536 = 304.
    across.expected.emplace_back((65520 + j) & 0xFFFF, 10 + j);
    across.expected.emplace_back((65840 + j) & 0xFFFF, 50 + j);
  }
  cases.push_back(across);
  BlitCase back{"PathTurningBackOverItselfShowsTheLaterColumns", run_from(2000, 20), 0, 320, {}};
  const auto second = run_from(2010, 20);
  back.columns.insert(back.columns.end(), second.begin(), second.end());
  // Columns 10..19 and 20..29 share offsets 2010..2019. The first ten columns stay visible, and
  // from 2010 on the second run shows, starting with column 20 as byte 30.
  for (std::uint32_t k = 0; k < 10; ++k) back.expected.emplace_back(2000 + k, 10 + k);
  for (std::uint32_t k = 0; k < 20; ++k) back.expected.emplace_back(2010 + k, 30 + k);
  cases.push_back(back);
  // Runs of every size class the copy distinguishes, each on its own pair of screen lines.
  BlitCase lengths{"RunsOfEveryLength", {}, 0, 320, {}};
  std::uint32_t j = 0;
  std::uint32_t line = 10;
  for (const int n : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 100}) {
    for (int k = 0; k < n; ++k, ++j) {
      // Adding line / 2 starts each run one column further right than the last, so the runs also
      // begin at different alignments. The first starts at 3200 + 7 + 5 = 3212.
      const std::uint32_t at = line * 320 + 7 + line / 2 + static_cast<std::uint32_t>(k);
      lengths.columns.push_back(static_cast<std::uint16_t>(at));
      // The runs total 475 columns, so the byte values wrap, as the strip's do.
      lengths.expected.emplace_back(at, (10 + j) & 0xFF);
      lengths.expected.emplace_back(at + 320, (50 + j) & 0xFF);
    }
    // Row 1 falls one line below row 0, so each run needs two lines.
    line += 2;
  }
  cases.push_back(lengths);
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, PathBlit, ::testing::ValuesIn(blit_cases()),
                         [](const auto& info) { return info.param.name; });

// --- glyphs from the sheet ---

std::vector<std::uint8_t> margin_row(const ScrollerRig& rig, std::uint32_t row) {
  // Reads the strip, not the screen: the margin is never copied to the path, and at speed 0 it
  // still holds the whole glyph after the frame.
  std::vector<std::uint8_t> out;
  for (std::uint32_t j = 0; j < 32; ++j)
    out.push_back(rig.strip(row * kRowLength + kPathWidth + j));
  return out;
}

std::vector<std::uint8_t> runs(std::initializer_list<std::pair<int, std::uint8_t>> parts) {
  std::vector<std::uint8_t> out;
  for (const auto& [n, v] : parts) out.insert(out.end(), static_cast<std::size_t>(n), v);
  return out;
}

TEST(GlyphDraw, AGlyphPastTheSheetsRightEdgeTakesItsLastColumnsFromTheNextRows) {
  ImageBuilder b;
  b.set(fields::glyph_height, std::uint16_t{2}).set(fields::scroll_speed, std::int16_t{0});
  auto sheet = fields::font_sheet.span(b.image());
  // The glyph starts at column 300, so 20 columns fit before the edge at 320. The other 12 come
  // from bytes 320..331, the start of the next sheet row; its second row starts at 300 + 320 = 620
  // and crosses the edge at 640.
  std::fill_n(sheet.begin() + 300, 20, 1);
  std::fill_n(sheet.begin() + 320, 12, 2);
  std::fill_n(sheet.begin() + 620, 20, 3);
  std::fill_n(sheet.begin() + 640, 12, 4);
  b.set(fields::glyph_offset, 'a', std::uint16_t{300}).text("a");
  ScrollerRig rig(b);
  rig.frame();
  EXPECT_EQ(margin_row(rig, 0), runs({{20, 1}, {12, 2}}));
  EXPECT_EQ(margin_row(rig, 1), runs({{20, 3}, {12, 4}}));
}

TEST(GlyphDraw, AGlyphPastTheSheetsEndReadsOnIntoTheBytesThatFollowIt) {
  ImageBuilder b;
  b.set(fields::glyph_height, std::uint16_t{2}).set(fields::scroll_speed, std::int16_t{0});
  std::vector<std::uint8_t> id(32);
  for (std::size_t i = 0; i < id.size(); ++i) id[i] = static_cast<std::uint8_t>(0xC0 + i);
  std::vector<std::uint8_t> fade(768);
  for (std::size_t i = 0; i < fade.size(); ++i) fade[i] = static_cast<std::uint8_t>(i);
  b.bytes(fields::id_text, id).bytes(fields::fade_current, fade);
  b.set(fields::glyph_offset, 'a', std::uint16_t{63'990}).text("a");
  ScrollerRig rig(b);
  rig.frame();
  // Row 0: the sheet's last ten bytes (0x78, shared with the data block), four reserved zero
  // bytes, then id_text. Row 1 starts 321 bytes into the data block, inside fade_current.
  std::vector<std::uint8_t> row0 = runs({{10, 0x78}, {4, 0}});
  row0.insert(row0.end(), id.begin(), id.begin() + 18);
  EXPECT_EQ(margin_row(rig, 0), row0);
  // Row 1 is read from 63990 + 320 = 64310, 310 bytes past the sheet's end. fade_current begins 41
  // bytes past that end, which gives index 269.
  EXPECT_EQ(margin_row(rig, 1), std::vector<std::uint8_t>(fade.begin() + 269, fade.begin() + 301));
}

TEST(GlyphDraw, ACodeWithoutAGlyphDrawsTheSheetsTopLeftRectangleAndCommandsDrawNothing) {
  ImageBuilder b;
  b.set(fields::scroll_speed, std::int16_t{0}).set(fields::glyph_offset, 'x', std::uint16_t{0});
  // If a command were drawn as a glyph, the frame would leave colour 101 in the margin instead of
  // 100.
  for (std::uint8_t code : {CMD_RESTART, CMD_FASTER, CMD_SLOWER})
    b.set(fields::glyph_offset, code, std::uint16_t{32});  // cell 1, colour 101
  // Up and then down brings the speed back to 0 before the move, so the glyph stays whole in the
  // margin.
  b.text(Text{CMD_FASTER, CMD_SLOWER, 'x', CMD_RESTART});
  ScrollerRig rig(b);
  rig.frame();
  for (std::uint32_t r = 0; r < 31; ++r) EXPECT_EQ(margin_row(rig, r), runs({{32, 100}}));
}

}  // namespace
}  // namespace vgaintro::testing
