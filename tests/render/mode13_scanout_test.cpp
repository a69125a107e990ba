/*
 * Checks how a mode 13h screen is read out of video memory: the byte at which each of the 400 scan
 * lines starts, the pixels that result, and their conversion to RGB through the colour registers.
 * The offset rule is tested alone first; the scan-out is then run on a bare memory array and on an
 * emulated PC set up through the display services. For the split, the test paints rows that can be
 * told apart and asks row_on which of them each scan line shows.
 */
#include "render/mode13_scanout.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "machine/display_services.hpp"
#include "pc/pc.hpp"
#include "render/colour.hpp"

namespace vgaintro::render {
namespace {

constexpr std::uint16_t kBlank = 0x7FFF;
constexpr std::uint16_t kNoSplit = 0x3FF;

TEST(Mode13LineOffset, ShowsRowsTwiceFromTheStartAddressThenTheFrameBufferAfterTheLineCompare) {
  struct Case {
    std::uint16_t start;
    std::uint16_t line_compare;
    int y;
    std::uint32_t offset;
  };
  const Case cases[] = {
      {0, 0, 0, 0},
      {0, 0, 1, 0},
      {0, 0, 2, 0},
      {0, 0, 3, 320},
      {0, 0, 399, 63'680},
      {0, 1, 1, 0},
      {0, 1, 2, 0},
      {0, 1, 3, 0},
      {0, 1, 4, 320},
      {kBlank, 0, 0, 131'068},
      {kBlank, 0, 1, 0},
      {kBlank, 1, 1, 131'068},
      {kBlank, 1, 2, 0},
      {kBlank, 398, 398, 194'748},
      {kBlank, 398, 399, 0},
      {kBlank, 399, 399, 194'748},
      {kBlank, 400, 399, 194'748},
      {kBlank, kNoSplit, 0, 131'068},
      {kBlank, kNoSplit, 399, 194'748},
      {0, kNoSplit, 399, 63'680},
      {0, 200, 201, 0},
      {0, 200, 399, 320 * 99},
      {0xFFFF, kNoSplit, 0, 262'140},  // the last dword of video memory
      {0xFFFF, kNoSplit, 2, 316},      // 262,140 + 320 wraps
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "start " << c.start << " compare " << c.line_compare << " line " << c.y);
    EXPECT_EQ(mode13_line_offset(c.y, c.start, c.line_compare), c.offset);
  }
}

TEST(ScanOutMode13, ReadsAcrossTheEndOfVideoMemoryFromItsStart) {
  std::vector<std::uint8_t> memory(pc::kVideoMemorySize, 0);
  for (std::size_t i = 0; i < 4; ++i) memory[pc::kVideoMemorySize - 4 + i] = 200;
  // The first row takes 4 pixels from the end of memory and its other 316 from offset 0, so 4 +
  // 316 fills its 320 columns.
  for (std::size_t i = 0; i < 316; ++i) memory[i] = 7;
  const auto screen = scan_out_mode13(
      std::span<const std::uint8_t, pc::kVideoMemorySize>(memory.data(), memory.size()), 0xFFFF,
      kNoSplit);
  ASSERT_EQ(screen.pixels.size(), 320u * 400u);
  EXPECT_EQ(screen.pixels[0], 200);
  EXPECT_EQ(screen.pixels[3], 200);
  EXPECT_EQ(screen.pixels[4], 7);
  EXPECT_EQ(screen.pixels[319], 7);
}

// Frame-buffer row r holds 1 + (r + x) % 250 at column x: never 0, and every row differs.
std::uint8_t row_pixel(int row, int x) { return static_cast<std::uint8_t>(1 + (row + x) % 250); }

// The frame-buffer row that scan line y shows, -1 for a blank line, -2 for anything else.
int row_on(const IndexedScreen& screen, int y) {
  const auto line = std::span(screen.pixels).subspan(static_cast<std::size_t>(y * 320), 320);
  if (std::ranges::all_of(line, [](std::uint8_t p) { return p == 0; })) return -1;
  for (int row = 0; row < 200; ++row) {
    bool same = true;
    for (int x = 0; x < 320 && same; ++x)
      same = line[static_cast<std::size_t>(x)] == row_pixel(row, x);
    if (same) return row;
  }
  return -2;
}

TEST(ScanOutMode13, ShowsTheSplitOnTheScanLinesSetThroughTheCrtc) {
  for (std::uint16_t start : {std::uint16_t{0}, kBlank}) {
    // From 399 up the split lies below the last scan line, so the whole screen follows the start
    // address.
    for (int compare : {0, 1, 398, 399, 400, 511, int{kNoSplit}}) {
      SCOPED_TRACE(testing::Message() << "start " << start << " compare " << compare);
      pc::Pc pc;
      machine::set_video_mode(pc, pc::kMode13);
      auto fb = machine::frame_buffer(pc);
      for (int row = 0; row < 200; ++row) {
        for (int x = 0; x < 320; ++x)
          fb[static_cast<std::size_t>(row * 320 + x)] = row_pixel(row, x);
      }
      machine::set_start_address(pc, start);
      if (compare != kNoSplit)
        machine::set_line_compare(pc, static_cast<std::uint16_t>(compare));  // else the mode's own
      ASSERT_EQ(pc.crtc().line_compare(), compare);

      const auto screen = scan_out_mode13(pc);

      ASSERT_EQ(screen.height, 400);
      for (int y = 0; y < 400; ++y) {
        // Start 0x7FFF puts the first line at byte 131,068, beyond the 64,000 bytes painted, so
        // the lines above the split must be blank.
        const int above = start == 0 ? y / 2 : -1;
        const int expected = y <= compare ? above : (y - compare - 1) / 2;
        ASSERT_EQ(row_on(screen, y), expected) << "scan line " << y;
      }
    }
  }
}

TEST(DacTo8Bit, RoundsSixBitComponentsToTheNearestOf256Levels) {
  struct Case {
    std::uint8_t v;
    std::uint8_t shown;
  };
  for (const Case c : {Case{0, 0}, Case{1, 4}, Case{2, 8}, Case{31, 125}, Case{32, 130},
                       Case{62, 251}, Case{63, 255}}) {
    EXPECT_EQ(dac_to_8bit(c.v), c.shown) << static_cast<int>(c.v);
  }
  // 255 / 63 is 85 / 21, whose odd denominator rules out exact halves, so a bound of 0.5 leaves
  // one correct level for each input.
  for (int v = 0; v < 64; ++v) {
    EXPECT_LE(std::abs(dac_to_8bit(static_cast<std::uint8_t>(v)) - v * 255.0 / 63.0), 0.5) << v;
  }
}

TEST(ToRgb, GivesEachPixelTheEightBitColoursOfItsRegister) {
  IndexedScreen screen;
  screen.width = 2;
  screen.height = 1;
  screen.pixels = {5, 0};
  std::vector<std::uint8_t> dac(768, 0);
  // Register k keeps its components at 3k to 3k + 2, so bytes 15 to 17 colour pixel value 5: 63,
  // 32 and 1 become 255, 130 and 4.
  dac[15] = 63;
  dac[16] = 32;
  dac[17] = 1;
  const auto rgb = to_rgb(screen, std::span<const std::uint8_t, 768>(dac.data(), 768));
  EXPECT_EQ(rgb, (std::vector<std::uint8_t>{255, 130, 4, 0, 0, 0}));
}

}  // namespace
}  // namespace vgaintro::render
