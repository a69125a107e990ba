#include <gtest/gtest.h>

#include <numeric>

#include "host/screenshot.hpp"
#include "host/window/display_frame.hpp"
#include "host/window/picture_scaler.hpp"
#include "pc/ports.hpp"
#include "pc/registers.hpp"
#include "render/mode13_scanout.hpp"

namespace vgaintro::host::window {
namespace {

std::array<std::uint32_t, 256> identity_colours() {
  std::array<std::uint32_t, 256> c{};
  std::iota(c.begin(), c.end(), 0x1000u);
  return c;
}

// Row r holds colours 8r..8r+7 only; line y shows row y / 2.
struct Fixture {
  int width = 0, rows = 0;
  std::vector<std::uint8_t> bytes;
  std::vector<std::uint16_t> line_row;
  RowPicture picture() const {
    return RowPicture{width, static_cast<int>(line_row.size()), bytes.data(), rows,
                      line_row.data()};
  }
};

Fixture doubled_lines(int width, int rows) {
  Fixture f{width, rows, {}, {}};
  for (int i = 0; i < width * rows; ++i) {
    f.bytes.push_back(static_cast<std::uint8_t>(8 * (i / width) + (i * 5) % 8));
  }
  for (int y = 0; y < 2 * rows; ++y) f.line_row.push_back(static_cast<std::uint16_t>(y / 2));
  return f;
}

std::vector<std::uint32_t> expected(const RowPicture& p,
                                    const std::array<std::uint32_t, 256>& colours, int width,
                                    int height) {
  const auto scaled = scale_nearest(scan_lines_of(p), width, height);
  std::vector<std::uint32_t> out;
  for (std::uint8_t i : scaled.pixels) out.push_back(colours[i]);
  return out;
}

TEST(WindowPictureScaler, ScalesLikeTheNearestNeighbourOfTheScanLines) {
  const Fixture f = doubled_lines(32, 20);
  const auto colours = identity_colours();
  for (auto [w, h] : {std::pair{32, 40}, {64, 40}, {53, 40}, {80, 60}, {20, 33}, {160, 120}}) {
    std::vector<std::uint32_t> target(static_cast<std::size_t>(w * h), 0);
    PictureScaler scaler;
    scaler.scale(f.picture(), colours, target.data(), w, w, h);
    EXPECT_EQ(target, expected(f.picture(), colours, w, h)) << w << "x" << h;
  }
}

TEST(WindowPictureScaler, RedrawsOnlyTheLinesWhoseColoursChanged) {
  Fixture f = doubled_lines(32, 20);
  auto colours = identity_colours();
  const int w = 53, h = 80;
  std::vector<std::uint32_t> target(static_cast<std::size_t>(w * h), 0);
  PictureScaler scaler;
  EXPECT_EQ(scaler.scale_changes(f.picture(), colours, target.data(), w, w, h, false).size(), 1u);
  EXPECT_TRUE(scaler.scale_changes(f.picture(), colours, target.data(), w, w, h, false).empty());

  f.bytes[5 * 32 + 3] = 200;  // row 5: lines 10, 11: target rows 20..23
  colours[12 * 8 + 1] = 1;    // a colour of row 12 alone: lines 24, 25: target rows 48..51
  const auto spans = scaler.scale_changes(f.picture(), colours, target.data(), w, w, h, false);
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_EQ(spans[0].first, 20);
  EXPECT_EQ(spans[0].count, 4);
  EXPECT_EQ(spans[1].first, 48);
  EXPECT_EQ(spans[1].count, 4);
  EXPECT_EQ(target, expected(f.picture(), colours, w, h));

  f.line_row[0] = 19;  // the split moves: line 0 shows another row
  scaler.scale_changes(f.picture(), colours, target.data(), w, w, h, false);
  EXPECT_EQ(target, expected(f.picture(), colours, w, h));
}

TEST(WindowDisplayFrame, CapturesWhatTheScanOutShowsWithStartAddressAndSplit) {
  pc::Pc pc;
  pc::Registers r;
  r.ax = 0x0013;
  pc.int10(r);
  for (std::uint32_t i = 0; i < 0x10000; ++i) {
    pc.write8(pc::FarPtr{0xA000, static_cast<std::uint16_t>(i)}, static_cast<std::uint8_t>(i * 13));
  }
  const struct {
    std::uint16_t start;
    std::uint16_t line_compare;
  } cases[] = {{0, 1023}, {0x7FFF, 0}, {0x7FFF, 399}, {1000, 150}, {0xFFFF, 3}, {80, 398}};
  for (const auto& c : cases) {
    pc.out16(pc::kCrtcIndex,
             static_cast<std::uint16_t>((c.start >> 8) << 8 | pc::kCrtcStartAddressHigh));
    pc.out16(pc::kCrtcIndex,
             static_cast<std::uint16_t>((c.start & 0xFF) << 8 | pc::kCrtcStartAddressLow));
    pc.out16(pc::kCrtcIndex,
             static_cast<std::uint16_t>((c.line_compare & 0xFF) << 8 | pc::kCrtcLineCompare));
    pc.out8(pc::kCrtcIndex, pc::kCrtcOverflow);
    const std::uint8_t overflow = pc.in8(pc::kCrtcData);
    pc.out8(pc::kCrtcData, static_cast<std::uint8_t>(
                               (overflow & ~pc::kOverflowLineCompareBit8) |
                               ((c.line_compare & 0x100) ? pc::kOverflowLineCompareBit8 : 0)));
    pc.out8(pc::kCrtcIndex, pc::kCrtcMaxScanLine);
    const std::uint8_t max_scan = pc.in8(pc::kCrtcData);
    pc.out8(pc::kCrtcData, static_cast<std::uint8_t>(
                               (max_scan & ~pc::kMaxScanLineCompareBit9) |
                               ((c.line_compare & 0x200) ? pc::kMaxScanLineCompareBit9 : 0)));
    ASSERT_EQ(pc.crtc().start_address(), c.start);
    ASSERT_EQ(pc.crtc().line_compare(), c.line_compare);
    DisplayFrame frame;
    capture_display_frame(pc, frame);
    EXPECT_EQ(scan_lines_of(frame.mode13_picture()).pixels, render::scan_out_mode13(pc).pixels)
        << c.start << " " << c.line_compare;
    EXPECT_TRUE(
        std::equal(frame.raw_frame().begin(), frame.raw_frame().end(), pc.video_memory().begin()));
  }
}

}  // namespace
}  // namespace vgaintro::host::window
