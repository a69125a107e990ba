// Images that break the limits of well-formed data: every frame still ends, does bounded work
// and writes nothing but the scroller's own state, video memory and the colour registers.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "image/layout.hpp"
#include "pc/ports.hpp"
#include "scroller/strip_geometry.hpp"
#include "scroller_rig.hpp"

namespace vgaintro::testing {
namespace {

using image::CMD_CYCLE_ADD;
using image::CMD_CYCLE_DROP;
using image::CMD_CYCLE_RESTORE;
using image::CMD_FASTER;
using image::CMD_PALETTE_COPY;
using image::CMD_RESTART;
using image::CMD_SLOWER;

// The fields a frame may write; of scroll_buffer only the part the strip uses.
constexpr std::array kStateFields = {
    "text_pos",         "scroll_phase",     "scroll_speed", "working_palette",
    "cycle_timer",      "cycle_top",        "cycle_first",  "cycle_start_offset",
    "cycle_end_offset", "cycle_length",     "cycle_delay",  "remap_src_offset",
    "remap_src_end",    "remap_dst_offset", "remap_length", "remap_dst_index",
};

// Marks the image bytes a frame may change, one flag per byte; the test compares the rest with a
// copy taken before the first frame.
std::vector<bool> writable_bytes(const image::IntroImage& image) {
  std::vector<bool> writable(image::kImageSize, false);
  for (const char* name : kStateFields) {
    const auto* info = image::find_field(name);
    for (std::uint32_t i = info->offset; i < info->end(); ++i) writable[i] = true;
  }
  // The strip's size follows from glyph and path dimensions. Those are not among the writable
  // fields, so a mask made before the first frame stays right for the whole run.
  const std::uint32_t used = scroller::strip_geometry(image).used;
  for (std::uint32_t i = 0; i < used; ++i) writable[fields::scroll_buffer.offset() + i] = true;
  return writable;
}

// Far above what any frame needs: a fetch reads at most one text's length and a few operands,
// and each command writes at most one palette's worth of DAC bytes.
constexpr std::size_t kPortWritesPerFrameBound = 1'000'000;

// 4,000 bytes are the whole text area, so such a text has no restart in it and the reader has to
// handle the end by itself.
Text filled(std::uint8_t byte) { return Text(4000, byte); }

// `make` bends a well-formed image into the hostile one. `name` becomes part of the test's name,
// so it may hold letters, digits and underscores but no spaces. 64 frames include a second and a
// third fetch at the usual speed and glyph width.
struct HostileCase {
  std::string name;
  std::function<void(ImageBuilder&)> make;
  int frames = 64;
};

class HostileData : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileData, EveryFrameEndsAndWritesOnlyScrollerStateVideoMemoryAndTheDac) {
  ImageBuilder b;
  // A pattern over the whole scroll buffer makes a stray write beyond the used part visible. It
  // goes in before the case's own changes, so that these win.
  b.bytes(fields::scroll_buffer, std::vector<std::uint8_t>(32'000, 0xAB));
  GetParam().make(b);
  ScrollerRig rig(b);
  // Copied once the rig is set up, so the comparison covers what the frames write and not the
  // setup.
  const image::IntroImage before = rig.image;
  const auto writable = writable_bytes(before);
  const auto vram = rig.pc.video_memory();
  // A real copy: the span above refers to live memory and would change along with it.
  const std::vector<std::uint8_t> vram_beyond(vram.begin() + pc::kGraphicsWindowSize, vram.end());
  std::size_t port_writes = 0;
  rig.pc.set_port_monitor([&](const pc::PortAccess& a) { port_writes += a.write ? 1 : 0; });

  for (int frame = 0; frame < GetParam().frames; ++frame) {
    // Reset for each frame, because the bound is on a single frame's work; a total would hide one
    // frame that runs away among many short ones.
    port_writes = 0;
    ASSERT_NO_THROW(rig.frame()) << "frame " << frame;
    ASSERT_LT(port_writes, kPortWritesPerFrameBound) << "frame " << frame;
  }
  const auto after = rig.image.bytes();
  // Checked after the last frame, which suffices unless a stray byte is later put back to its old
  // value.
  for (std::uint32_t i = 0; i < image::kImageSize; ++i) {
    if (!writable[i]) {
      ASSERT_EQ(after[i], before.bytes()[i]) << "image byte " << i;
    }
  }
  EXPECT_TRUE(std::equal(vram_beyond.begin(), vram_beyond.end(),
                         rig.pc.video_memory().begin() + pc::kGraphicsWindowSize));
}

template <typename T>
std::function<void(ImageBuilder&)> setting(const image::Scalar<T>& field, T value) {
  // The value is copied into the function but the field is held by reference, so it must outlive
  // the case; callers pass the objects in fields.
  return [&field, value](ImageBuilder& b) { b.set(field, value); };
}

std::function<void(ImageBuilder&)> text(Text t) {
  return [t](ImageBuilder& b) { b.text(t); };
}

// Fills all 20 slots with offsets far outside the 768-byte palette and lengths of 65,535. The
// delays differ from slot to slot, so they do not all come due together. The top is left to the
// caller, since it decides which slots count as active.
void junk_slots(ImageBuilder& b, std::int16_t top) {
  b.set(fields::cycle_top, top);
  for (std::size_t s = 0; s < 20; ++s) {
    b.set(fields::cycle_first, s, std::uint16_t{0xFFFF})
        .set(fields::cycle_start_offset, s, static_cast<std::uint16_t>(60'000 + s))
        .set(fields::cycle_end_offset, s, std::uint16_t{0xFFFF})
        .set(fields::cycle_length, s, std::uint16_t{0xFFFF})
        .set(fields::cycle_delay, s, static_cast<std::uint16_t>(s));
  }
}

Text every_command_without_a_glyph() {
  // One round is 24 bytes, so 166 rounds take 3,984, and the closing add, which lacks its delay,
  // brings the text to 3,987 of the 4,000 bytes. Full, empty and reversed ranges alternate, and no
  // byte is a glyph that could end the fetch early.
  return repeat(Text{CMD_FASTER,
                     CMD_CYCLE_ADD,
                     0,
                     255,
                     0,
                     CMD_PALETTE_COPY,
                     0,
                     255,
                     0,
                     CMD_CYCLE_RESTORE,
                     CMD_CYCLE_ADD,
                     9,
                     3,
                     0,
                     CMD_CYCLE_DROP,
                     CMD_SLOWER,
                     CMD_PALETTE_COPY,
                     255,
                     0,
                     250,
                     CMD_CYCLE_ADD,
                     1,
                     2,
                     3},
                166) +
         Text{CMD_CYCLE_ADD, 1, 2};
}

// Combines the extremes that the other cases try one at a time, so that a guard which relies on
// another value being sane is found out. The glyph width is a parameter because the number of rows
// that fit in the strip depends on it.
void everything_at_once(ImageBuilder& b, std::uint16_t glyph_width) {
  b.set(fields::glyph_height, std::uint16_t{0xFFFF})
      .set(fields::path_width, std::uint16_t{0xFFFF})
      .set(fields::glyph_width, glyph_width)
      .set(fields::scroll_speed, std::int16_t{32'767})
      .set(fields::text_pos, std::uint16_t{0x8000});
  for (std::size_t g = 0; g < 256; ++g) b.set(fields::glyph_offset, g, std::uint16_t{0xFFFF});
  // The most negative step for each of the 50 rows, so that screen addresses run backwards as fast
  // as they can.
  for (std::size_t r = 0; r < 50; ++r) b.set(fields::row_step, r, std::int16_t{-32'768});
  for (std::size_t j = 0; j < fields::column_offset.count(); ++j)
    b.set(fields::column_offset, j, static_cast<std::uint16_t>(0xFFFF - j * 7));
  b.text(every_command_without_a_glyph());
  junk_slots(b, 100);
}

std::vector<HostileCase> hostile_cases() {
  return {
      {"GlyphHeightZero", setting(fields::glyph_height, std::uint16_t{0})},
      {"GlyphHeight51",
       [](ImageBuilder& b) {
         // One row more than the 50 that row_step is filled for.
         b.set(fields::glyph_height, std::uint16_t{51}).straight_path(100, 0, 0);
       }},
      {"GlyphHeightMax", setting(fields::glyph_height, std::uint16_t{0xFFFF})},
      {"PathWidthZero", setting(fields::path_width, std::uint16_t{0})},
      {"PathWidthMax", setting(fields::path_width, std::uint16_t{0xFFFF})},
      {"GlyphWidthZero", setting(fields::glyph_width, std::uint16_t{0})},
      {"GlyphWidth256", setting(fields::glyph_width, std::uint16_t{256})},
      {"GlyphWidthMax", setting(fields::glyph_width, std::uint16_t{0xFFFF})},
      {"StripLargerThanTheBuffer",
       [](ImageBuilder& b) {
         // The strip is path plus glyph wide: (1,000 + 255) * 50 = 62,750 bytes, where the buffer
         // has 32,000.
         b.set(fields::glyph_height, std::uint16_t{50})
             .set(fields::glyph_width, std::uint16_t{255})
             .straight_path(1000, 0, 0);
       }},
      {"SpeedMinusOne", setting(fields::scroll_speed, std::int16_t{-1})},
      {"SpeedMax", setting(fields::scroll_speed, std::int16_t{32'767})},
      {"SpeedMin", setting(fields::scroll_speed, std::int16_t{-32'768})},
      {"SlowerAtSpeedZero",
       [](ImageBuilder& b) {
         // The command takes the speed from 0 to -1 during the first fetch, so the negative value
         // arises in the middle of a frame.
         b.set(fields::scroll_speed, std::int16_t{0}).text(Text{CMD_SLOWER, 'a', CMD_RESTART});
       }},
      {"FasterAtTheStripSize",
       [](ImageBuilder& b) {
         // 184 columns, 152 of path and 32 of glyph, times 31 rows make 5,704 bytes. Starting
         // there, the command pushes the speed one past the size of the strip.
         b.set(fields::scroll_speed, std::int16_t{184 * 31})
             .text(Text{CMD_FASTER, 'a', CMD_RESTART});
       }},
      {"GlyphsFarPastTheSheet",
       [](ImageBuilder& b) {
         // 640 * 50 is exactly 32,000, so with no path the glyph's margin fills the whole buffer,
         // while each glyph starts as far into the sheet as its offset can say.
         b.set(fields::glyph_height, std::uint16_t{50})
             .set(fields::glyph_width, std::uint16_t{640})
             .set(fields::path_width, std::uint16_t{0});
         for (std::size_t g = 0; g < 256; ++g)
           b.set(fields::glyph_offset, g, std::uint16_t{0xFFFF});
       }},
      {"GlyphReadingItsOwnStrip",
       [](ImageBuilder& b) {
         // A single row of 32,000 columns again uses the whole buffer, this time as one unbroken
         // run.
         b.set(fields::glyph_height, std::uint16_t{1})
             .set(fields::glyph_width, std::uint16_t{32'000})
             .set(fields::path_width, std::uint16_t{0});
         for (std::size_t g = 0; g < 256; ++g)
           b.set(fields::glyph_offset, g, std::uint16_t{0xFFFF});
       }},
      {"TextWithoutRestart", text(filled('a'))},
      {"TextWithoutGlyph", text(filled(CMD_FASTER))},
      {"PassWithoutGlyph", text(Text{CMD_SLOWER, CMD_RESTART})},
      {"TextPosPastTheText", setting(fields::text_pos, std::uint16_t{5000})},
      {"TwentyOneCycles",
       text(repeat(Text{CMD_CYCLE_ADD, 10, 14, 0}, 21) + Text{'a', CMD_RESTART})},
      {"RestoreAndDropWithoutSlot",
       text(Text{CMD_CYCLE_RESTORE, CMD_CYCLE_DROP, CMD_CYCLE_RESTORE, 'a', CMD_RESTART})},
      {"EmptyRanges",
       text(Text{CMD_CYCLE_ADD, 20, 20, 0, CMD_CYCLE_ADD, 30, 10, 0, CMD_PALETTE_COPY, 50, 50, 3,
                 CMD_PALETTE_COPY, 60, 40, 3, 'a', CMD_RESTART})},
      {"CopyPastColour255", text(Text{CMD_PALETTE_COPY, 0, 255, 100, 'a', CMD_RESTART})},
      {"OperandsPastTheTextEnd",
       [](ImageBuilder& b) {
         // text_pos names the last byte read, so after 3,996 the command is at 3,997 and its
         // operands at 3,998 and 3,999; the third one lies past the end of the text.
         Text t = filled(CMD_PALETTE_COPY);
         // The one glyph in the text, which the fetch can find after it has gone round to the
         // start.
         t[0] = 'a';
         b.text(t).set(fields::text_pos, std::uint16_t{3996});
       }},
      {"SlotsAboveTheStack", [](ImageBuilder& b) { junk_slots(b, 100); }},
      {"SlotsBelowTheStack", [](ImageBuilder& b) { junk_slots(b, -7); }},
      {"SlotPartlyOffThePalette",
       [](ImageBuilder& b) {
         // Byte 765 is the palette's last colour, 255 * 3. Of the 300 bytes claimed, up to 1,065,
         // only the first three are inside the 768 bytes.
         b.set(fields::cycle_top, std::int16_t{0})
             .set(fields::cycle_start_offset, 0, std::uint16_t{765})
             .set(fields::cycle_length, 0, std::uint16_t{300})
             .set(fields::cycle_end_offset, 0, std::uint16_t{1065});
       }},
      {"WholePaletteCopiesAllFrame", text(repeat(Text{CMD_PALETTE_COPY, 0, 255, 0}, 1000)), 4},
      {"EveryLimitAtOnceNoRowsFit", [](ImageBuilder& b) { everything_at_once(b, 0xFFFF); }, 16},
      {"EveryLimitAtOnceThreeRowsFit", [](ImageBuilder& b) { everything_at_once(b, 300); }, 16},
  };
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileData, ::testing::ValuesIn(hostile_cases()),
                         [](const auto& info) { return info.param.name; });

// --- what the choices beyond the limits do ---

std::size_t dac_index_writes(pc::Pc& pc, const std::function<void()>& run) {
  std::size_t n = 0;
  // Counts index writes, one for each range sent, and not the data bytes that follow them.
  pc.set_port_monitor(
      [&](const pc::PortAccess& a) { n += a.write && a.port == pc::kDacWriteIndex; });
  run();
  // The monitor refers to the local counter, so it has to be removed before this function returns.
  pc.set_port_monitor(nullptr);
  return n;
}

TEST(BeyondTheLimits, AFetchFindingNoGlyphInAWholeTextsLengthDrawsNothingThatFrame) {
  ImageBuilder b;
  b.text(filled(CMD_FASTER));
  ScrollerRig rig(b);
  rig.frame();
  // The speed starts at 1 and each of the 4,000 bytes read adds one: the fetch gives up after
  // exactly one text's length.
  EXPECT_EQ(fields::scroll_speed.get(rig.image), 1 + 4000);
  EXPECT_EQ(fields::text_pos.get(rig.image), 3999);
  // With a path of 152 columns, offset 152 is the first margin column of the top row, where a
  // fetched glyph would stand.
  EXPECT_EQ(rig.strip(152), 0);  // the margin holds no glyph
}

TEST(BeyondTheLimits, AFetchReachingTheEndOfTheTextGoesOnAtItsStart) {
  ImageBuilder b;
  // 3,999 is the last position of the text, so the next byte has to come from position 0.
  b.text(filled('a')).set(fields::text_pos, std::uint16_t{3999});
  ScrollerRig rig(b);
  rig.frame();
  EXPECT_EQ(fields::text_pos.get(rig.image), 0);
}

TEST(BeyondTheLimits, CommandsWithoutRoomOrColoursAreSkippedWithTheirOperandsRead) {
  // `top` is the cycle_top expected after one frame, and `dac_writes` the number of ranges sent in
  // it. The 21st add finds all 20 slots taken, which leaves top at 19 and 20 uploads. Restores
  // without a slot and empty ranges send nothing at all.
  struct Case {
    Text text;
    std::int16_t top;
    std::size_t dac_writes;
  };
  const Case cases[] = {
      {repeat(Text{CMD_CYCLE_ADD, 10, 14, 0}, 21) + Text{'a'}, 19, 20},
      {Text{CMD_CYCLE_RESTORE, CMD_CYCLE_DROP, CMD_CYCLE_RESTORE, 'a'}, -1, 0},
      {Text{CMD_CYCLE_ADD, 20, 20, 0, CMD_CYCLE_ADD, 30, 10, 0, CMD_PALETTE_COPY, 50, 50, 3,
            CMD_PALETTE_COPY, 60, 40, 3, 'a'},
       -1, 0},
  };
  for (const Case& c : cases) {
    ImageBuilder b;
    b.text(c.text + Text{CMD_RESTART});
    ScrollerRig rig(b);
    const std::size_t writes = dac_index_writes(rig.pc, [&] { rig.frame(); });
    EXPECT_EQ(fields::cycle_top.get(rig.image), c.top);
    EXPECT_EQ(writes, c.dac_writes);
    // The glyph after the commands is the one drawn: the builder's cell of 'a' is colour 137.
    EXPECT_EQ(fields::text_pos.get(rig.image), c.text.size() - 1);
    EXPECT_EQ(rig.strip(152), 137);
  }
}

TEST(BeyondTheLimits, ACopyRunningPastColour255StopsThere) {
  ImageBuilder b;
  // Asks for 255 colours from register 100 on, but only 156 registers remain, 100 to 255; the last
  // 99 source colours have nowhere to go.
  b.text(Text{CMD_PALETTE_COPY, 0, 255, 100, 'a', CMD_RESTART});
  ScrollerRig rig(b);
  // Register 0 would be hit first if the copy went on past 255 with a wrapped index.
  const Colour dac_0 = rig.dac(0);
  rig.frame();
  for (int k = 100; k < 256; ++k) {
    EXPECT_EQ(rig.working(static_cast<std::uint8_t>(k)),
              rig.picture(static_cast<std::uint8_t>(k - 100)));
    EXPECT_EQ(rig.dac(static_cast<std::uint8_t>(k)),
              rig.picture(static_cast<std::uint8_t>(k - 100)));
  }
  EXPECT_EQ(rig.dac(0), dac_0);
  // The recorded length is the one asked for, 255 * 3 = 765, and not the 156 * 3 = 468 bytes that
  // were copied.
  EXPECT_EQ(fields::remap_length.get(rig.image), 765);
}

TEST(BeyondTheLimits, ANegativeOrOversizedSpeedMovesNothingAndSlowerAtZeroGoesBelowZero) {
  // One speed is below zero and the other, 5,705, is one more than the bytes in the strip; neither
  // may shift it.
  for (const std::int16_t speed : {std::int16_t{-5}, std::int16_t{184 * 31 + 1}}) {
    ImageBuilder b;
    b.set(fields::scroll_speed, speed).text("a");
    std::vector<std::uint8_t> strip(184 * 31);
    // The pattern repeats every 97 bytes, and neither speed is a multiple of 97, so a shift by
    // either would change what is compared.
    for (std::size_t i = 0; i < strip.size(); ++i) strip[i] = static_cast<std::uint8_t>(i % 97);
    b.bytes(fields::scroll_buffer, strip);
    ScrollerRig rig(b);
    rig.frames(3);
    for (std::size_t i = 0; i < strip.size(); ++i) {
      // Columns 152 to 183 of each row take the fetched glyph, so they change even when the strip
      // stands still.
      const bool margin = i % 184 >= 152;
      if (!margin) {
        ASSERT_EQ(rig.strip(i), strip[i]) << "speed " << speed << " byte " << i;
      }
    }
  }
  ImageBuilder b;
  b.set(fields::scroll_speed, std::int16_t{0}).text(Text{CMD_SLOWER, 'a', CMD_RESTART});
  ScrollerRig rig(b);
  rig.frame();
  EXPECT_EQ(fields::scroll_speed.get(rig.image), -1);
}

TEST(BeyondTheLimits, AGlyphWidthAbove255TakesItsThresholdFromItsLow8BitsAndKeepsItsMargin) {
  ImageBuilder b;
  // 288 is 120h, whose low eight bits are 32; the path of 10 columns makes each strip row 298
  // wide.
  b.set(fields::glyph_width, std::uint16_t{256 + 32}).straight_path(10, 0, 0).text("ab");
  ScrollerRig rig(b);
  // The phase starts at its threshold, so the very first frame fetches a glyph.
  EXPECT_EQ(fields::scroll_phase.get(rig.image), 32);
  rig.frames(31);
  EXPECT_EQ(fields::text_pos.get(rig.image), 0);
  rig.frame();  // phase 31 reached: the second glyph, as with a width of 32
  EXPECT_EQ(fields::text_pos.get(rig.image), 1);
  // The margin is all 288 columns wide: after the shift the glyph's last column stands at 296.
  const std::size_t last = fields::glyph_offset.get(rig.image, 'b') + 287u;
  EXPECT_EQ(rig.strip(296), fields::font_sheet.get(rig.image, last));
  // Rules out a margin of one colour, in which the check before would pass for a glyph cut short
  // or repeated.
  EXPECT_NE(rig.strip(296), rig.strip(10));
}

TEST(BeyondTheLimits, GlyphHeightAbove50DrawsFiftyRows) {
  ImageBuilder b;
  b.set(fields::glyph_height, std::uint16_t{51}).straight_path(100, 0, 0);
  ScrollerRig rig(b);
  // EEh marks pixels that are never drawn; the strip is empty here, so a row that is drawn turns
  // to 0.
  std::ranges::fill(rig.pc.frame_buffer(), 0xEE);
  rig.frame();
  EXPECT_EQ(rig.screen(49 * 320), 0);
  EXPECT_EQ(rig.screen(50 * 320), 0xEE);
}

TEST(BeyondTheLimits, AStripLargerThanTheBufferKeepsTheRowsThatFit) {
  ImageBuilder b;
  b.set(fields::glyph_height, std::uint16_t{50})
      .set(fields::glyph_width, std::uint16_t{255})
      .straight_path(1000, 0, 0);
  // 25 whole rows of 1,255 columns fit in the buffer; the remaining 625 bytes are too few for
  // another one.
  EXPECT_EQ(scroller::strip_geometry(b.image()).rows, 32'000u / 1255u);
  ScrollerRig rig(b);
  // On this straight path the rows are 1,000 pixels long but start 320 apart, so they overlap. Row
  // 24 starts at 24 * 320 = 7,680, and a row 25 would run on to 8,999 and wipe the marker checked
  // at 8,680.
  std::ranges::fill(rig.pc.frame_buffer(), 0xEE);
  rig.frame();
  // Row 24, the last kept, ends at offset 8,679; only rows from 25 on would reach past it.
  EXPECT_EQ(rig.screen(8678), 0);
  EXPECT_EQ(rig.screen(8680), 0xEE);
}

}  // namespace
}  // namespace vgaintro::testing
