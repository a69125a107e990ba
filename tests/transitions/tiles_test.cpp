/*
 * Checks the tile transitions, which copy the picture to the 320 by 200 screen or clear it in 20
 * by 20 pixel tiles, against expected screens worked out here pixel by pixel. A test first puts
 * its order table or mode into an ImageBuilder, because the rig builds its image when constructed,
 * and then runs one transition. It compares either the final screen or the frames the host
 * recorded at the retrace waits. The last test drives a whole presentation instead, to place both
 * transitions around the frame loop.
 */
#include "transitions/tiles.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include "image/fields.hpp"
#include "image/named_values.hpp"
#include "image_builder.hpp"
#include "recording_host.hpp"
#include "transition_rig.hpp"

namespace vgaintro::testing {
namespace {

using Pixels = std::vector<std::uint8_t>;
// 320 * 200 pixels at one byte each; comparisons cut video memory and recorded frames to this
// length.
constexpr std::size_t kScreenBytes = 64'000;

struct TilePlace {
  int column;
  int row;
  // std::set needs an ordering; the defaulted one compares column, then row.
  friend auto operator<=>(const TilePlace&, const TilePlace&) = default;
};

// A screen that shows `source` (the picture's pixels) where (x, y) lies in one of `tiles` when
// `inside`, and everywhere else when not; colour 0 in the rest.
Pixels screen_with(std::span<const std::uint8_t> source, const std::set<TilePlace>& tiles,
                   bool inside) {
  Pixels out(kScreenBytes);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const auto at = static_cast<std::size_t>(y * 320 + x);
      // Pixel (300, 180) lies in column 300 / 20 = 15, row 180 / 20 = 9. Comparing the membership
      // with `inside` lets one loop serve both cases: a pixel is kept when the two agree.
      out[at] = tiles.contains(TilePlace{x / 20, y / 20}) == inside ? source[at] : 0;
    }
  }
  return out;
}
// The screen expected when just these tiles have been copied onto a blank one.
Pixels revealed(const TransitionRig& rig, const std::set<TilePlace>& tiles) {
  return screen_with(fields::picture_pixels.span(rig.image), tiles, true);
}
// The screen expected when these tiles have been cleared from one that showed the whole picture.
Pixels erased(const TransitionRig& rig, const std::set<TilePlace>& tiles) {
  return screen_with(fields::picture_pixels.span(rig.image), tiles, false);
}

Pixels window(const pc::Pc& pc) {
  return Pixels(pc.video_memory().begin(), pc.video_memory().begin() + kScreenBytes);
}

// 0x5A gives column 10, row 5. Rows 10 to 15 are not rejected; such a place matches no pixel in
// screen_with.
TilePlace place_of(std::uint8_t code) { return {code & 0x0F, code >> 4}; }

// Every tile once, from the bottom-right one backwards.
std::vector<std::uint8_t> every_tile_backwards() {
  std::vector<std::uint8_t> order;
  for (int row = 9; row >= 0; --row) {
    for (int column = 15; column >= 0; --column) {
      // Runs from 0x9F down to 0x00, 160 codes. Being the reverse of screen order, it makes a
      // transition that ignored its table fail on the first frame.
      order.push_back(static_cast<std::uint8_t>(row << 4 | column));
    }
  }
  return order;
}

void fill_screen_with_picture(TransitionRig& rig) {
  std::ranges::copy(fields::picture_pixels.span(rig.image), rig.pc.frame_buffer().begin());
}

TEST(TileCode, NamesTheTileAtRowHighNibbleAndColumnLowNibble) {
  struct Case {
    std::uint8_t code;
    int x, y;
    std::uint32_t offset;
  };
  // The four corners and one inner tile. For 0x5A, x = 10 * 20 = 200 and y = 5 * 20 = 100, so the
  // offset is 100 * 320 + 200 = 32,200.
  for (const Case c :
       {Case{0x9F, 300, 180, 57'900}, Case{0x0F, 300, 0, 300}, Case{0x90, 0, 180, 57'600},
        Case{0x00, 0, 0, 0}, Case{0x5A, 200, 100, 32'200}}) {
    SCOPED_TRACE(static_cast<int>(c.code));
    EXPECT_EQ(transitions::tile_offset(c.code), c.offset);

    TransitionRig copy_rig{ImageBuilder{}};
    transitions::copy_tile(copy_rig.program, c.code);
    const Pixels copied = window(copy_rig.pc);
    EXPECT_EQ(copied, revealed(copy_rig, {TilePlace{c.x / 20, c.y / 20}}));
    // Ties the tile's first pixel to picture coordinates, independently of the image bytes that
    // revealed() reads.
    EXPECT_EQ(copied[c.offset], test_picture_pixel(c.x, c.y));

    TransitionRig clear_rig{ImageBuilder{}};
    fill_screen_with_picture(clear_rig);
    transitions::clear_tile(clear_rig.program, c.code);
    EXPECT_EQ(window(clear_rig.pc), erased(clear_rig, {TilePlace{c.x / 20, c.y / 20}}));
  }
}

TEST(TileCode, RowBeyondTheGridDrawsNothing) {
  // Row 10 would start at 200 * 320 = 64,000, just past the screen, so the checks below cover more
  // than the visible window.
  for (std::uint8_t code : {0xA0, 0xAF, 0xC7, 0xF0, 0xFF}) {
    SCOPED_TRACE(static_cast<int>(code));
    TransitionRig rig{ImageBuilder{}};
    transitions::copy_tile(rig.program, code);
    EXPECT_TRUE(std::ranges::all_of(rig.pc.video_memory(), [](std::uint8_t b) { return b == 0; }));

    // A non-zero fill, since clearing would leave no mark on memory that is already zero.
    std::ranges::fill(rig.pc.frame_buffer(), 0x55);
    transitions::clear_tile(rig.program, code);
    EXPECT_TRUE(
        std::ranges::all_of(rig.pc.frame_buffer(), [](std::uint8_t b) { return b == 0x55; }));
  }
}

TEST(RevealTiles, UploadsThePaletteFirstThenDrawsOneTileBeforeEachRetrace) {
  const auto order = every_tile_backwards();
  ImageBuilder builder;
  builder.bytes(fields::reveal_order, order);
  TransitionRig rig(builder, /*keep_frame_buffers=*/true);

  transitions::reveal_tiles(rig.program);

  ASSERT_EQ(rig.dac_writes.size(), 1u);
  // The palette goes out before the first wait and while the screen is still blank, so no tile is
  // shown in the old colours.
  EXPECT_EQ(rig.dac_writes[0].waits_before, 0u);
  EXPECT_EQ(rig.dac_writes[0].frame_buffer_then, Pixels(kScreenBytes, 0));
  const auto palette = fields::picture_palette.span(rig.image);
  EXPECT_TRUE(std::ranges::equal(rig.dac_writes[0].bytes, palette));

  ASSERT_EQ(rig.host.frames.size(), 160u);
  std::set<TilePlace> drawn;
  for (std::size_t k = 0; k < 160; ++k) {
    SCOPED_TRACE(k);
    // Frame k must hold the tiles of entries 0 to k: the first frame already shows tile 0x9F.
    drawn.insert(place_of(order[k]));
    const auto& frame = rig.host.frames[k].frame_buffer;
    EXPECT_TRUE(
        std::equal(frame.begin(), frame.begin() + kScreenBytes, revealed(rig, drawn).begin()));
  }
  // The index ends one past the last entry, 159.
  EXPECT_EQ(fields::tile_index.get(rig.image), 160);
  EXPECT_EQ(fields::tile_mode.get(rig.image), image::TILE_COPY);
}

TEST(RevealTiles, DuplicateCodeTakesAFrameEachTimeAndAnUnnamedTileStaysBlank) {
  auto order = every_tile_backwards();
  const auto missing = std::ranges::find(order, std::uint8_t{0x11});
  *missing = 0x00;  // 0x00 now appears twice, 0x11 not at all
  ImageBuilder builder;
  builder.bytes(fields::reveal_order, order);
  TransitionRig rig(builder, /*keep_frame_buffers=*/true);

  transitions::reveal_tiles(rig.program);

  // The repeated 0x00 still costs its wait, so the count stays 160 although only 159 tiles differ.
  ASSERT_EQ(rig.pc.retrace_waits(), 160u);
  std::set<TilePlace> every;
  for (std::uint8_t code : every_tile_backwards()) every.insert(place_of(code));
  every.erase(TilePlace{1, 1});
  EXPECT_EQ(window(rig.pc), revealed(rig, every));
}

TEST(TileTables, AllZeroTablesWorkOnlyTheTopLeftTileOncePerFrame) {
  ImageBuilder builder;  // both tables are stored as zeros
  {
    TransitionRig rig(builder);
    transitions::reveal_tiles(rig.program);
    EXPECT_EQ(rig.pc.retrace_waits(), 160u);
    EXPECT_EQ(window(rig.pc), revealed(rig, {TilePlace{0, 0}}));
  }
  {
    // A second rig gets a fresh image from the same builder, so nothing of the reveal carries
    // over.
    TransitionRig rig(builder);
    fill_screen_with_picture(rig);
    transitions::erase_tiles(rig.program);
    EXPECT_EQ(rig.pc.retrace_waits(), 160u);
    EXPECT_EQ(window(rig.pc), erased(rig, {TilePlace{0, 0}}));
    EXPECT_EQ(fields::tile_index.get(rig.image), 160);
    EXPECT_EQ(fields::tile_mode.get(rig.image), image::TILE_CLEAR);
  }
}

TEST(EraseTiles, ClearsOneTileBeforeEachRetraceInTableOrderAndLeavesThePaletteAlone) {
  const auto order = every_tile_backwards();
  ImageBuilder builder;
  builder.bytes(fields::erase_order, order);
  TransitionRig rig(builder, /*keep_frame_buffers=*/true);
  fill_screen_with_picture(rig);
  const auto dac_before = rig.pc.dac().registers();
  // Held in a separate vector so that the frames are compared with the values from before the run.
  const std::vector<std::uint8_t> shown(dac_before.begin(), dac_before.end());

  transitions::erase_tiles(rig.program);

  // The rig sets the video mode before it installs its port monitor, so this log starts empty.
  EXPECT_TRUE(rig.dac_writes.empty());
  ASSERT_EQ(rig.host.frames.size(), 160u);
  std::set<TilePlace> cleared;
  for (std::size_t k = 0; k < 160; ++k) {
    SCOPED_TRACE(k);
    cleared.insert(place_of(order[k]));
    const auto& frame = rig.host.frames[k];
    const Pixels expected = erased(rig, cleared);
    EXPECT_TRUE(std::equal(frame.frame_buffer.begin(), frame.frame_buffer.begin() + kScreenBytes,
                           expected.begin()));
    EXPECT_TRUE(std::ranges::equal(frame.dac, shown));
  }
  EXPECT_EQ(window(rig.pc), Pixels(kScreenBytes, 0));
}

TEST(RunTileSequence, CopiesOnlyUnderModeZeroAndClearsUnderEveryOtherValue) {
  struct Case {
    std::uint8_t mode;
    bool copies;
  };
  for (const Case c : {Case{0, true}, Case{1, false}, Case{7, false}, Case{255, false}}) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    ImageBuilder builder;
    // 0x42 is column 2, row 4: x = 40, y = 80, offset 80 * 320 + 40 = 25,640. The erase table is
    // used under mode 0 too, showing that the mode field, not the table, decides between copying
    // and clearing.
    builder.set(fields::tile_mode, c.mode).bytes(fields::erase_order, {0x42});
    TransitionRig rig(builder);
    // 0x55 tells a cleared pixel, 0, from one never touched.
    std::ranges::fill(rig.pc.frame_buffer(), 0x55);

    transitions::run_tile_sequence(rig.program, fields::erase_order);

    const std::uint32_t at = transitions::tile_offset(0x42);
    EXPECT_EQ(rig.pc.frame_buffer()[at], c.copies ? test_picture_pixel(40, 80) : 0);
    EXPECT_EQ(rig.pc.retrace_waits(), 160u);
    EXPECT_EQ(fields::tile_index.get(rig.image), 160);
    EXPECT_EQ(fields::tile_mode.get(rig.image), c.mode);
  }
}

TEST(TileRun, RevealAndEraseEachTake160FramesAroundTheFrameLoop) {
  ImageBuilder builder;
  builder.set(fields::intro_effect, image::INTRO_TILES)
      .set(fields::exit_effect, image::EXIT_TILES)
      .bytes(fields::reveal_order, every_tile_backwards())
      .bytes(fields::erase_order, every_tile_backwards());
  auto image = builder.build();
  pc::Pc pc;
  RecordingHost host;
  host.keep_frame_buffers(true);
  // Waits 0 to 159 belong to the reveal, so Esc arrives at the loop's first wait and the erase
  // takes waits 161 to 320.
  host.key_at(160, {kEscPress});  // the first wait of the frame loop

  const std::optional<int> exit_code = run_presentation(image, pc, host);
  ASSERT_TRUE(exit_code);

  ASSERT_EQ(host.frames.size(), 160u + 1u + 160u);
  const auto screen = [&](std::size_t wait) {
    const auto& fb = host.frames[wait].frame_buffer;
    return Pixels(fb.begin(), fb.begin() + kScreenBytes);
  };
  const auto pixels = fields::picture_pixels.span(image);
  // Wait 159 is the last of the reveal and shows the full picture; wait 320 is the last of the
  // erase and shows a blank screen.
  EXPECT_EQ(screen(159), Pixels(pixels.begin(), pixels.end()));
  EXPECT_EQ(screen(320), Pixels(kScreenBytes, 0));
  EXPECT_EQ(exit_code, 0);
}

}  // namespace
}  // namespace vgaintro::testing
