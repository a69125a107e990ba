#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <utility>

#include "host/screenshot.hpp"
#include "host/window/axis_filter.hpp"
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

std::vector<std::uint32_t> nearest(const RowPicture& p,
                                   const std::array<std::uint32_t, 256>& colours, int width,
                                   int height) {
  const auto scaled = scale_nearest(scan_lines_of(p), width, height);
  std::vector<std::uint32_t> out;
  for (std::uint8_t i : scaled.pixels) out.push_back(colours[i]);
  return out;
}

std::vector<std::uint32_t> scaled(const RowPicture& p,
                                  const std::array<std::uint32_t, 256>& colours, int width,
                                  int height) {
  std::vector<std::uint32_t> target(static_cast<std::size_t>(width * height), 0xDEADBEEF);
  PictureScaler scaler;
  scaler.scale(p, colours, target.data(), width, width, height);
  return target;
}

// Source and target lengths of one axis: the two modes' columns and scan lines at window sizes
// of everyday use, whole multiples, just above a multiple, and shrinking.
constexpr std::pair<int, int> kAxisSizes[] = {
    {320, 320},  {320, 427},  {320, 533},  {320, 640}, {320, 641}, {320, 1067}, {320, 1280},
    {320, 1333}, {320, 1920}, {400, 401},  {400, 480}, {400, 600}, {400, 800},  {400, 1024},
    {400, 1080}, {400, 1200}, {400, 1199}, {720, 533}, {720, 640}, {720, 719},  {720, 800},
    {720, 1067}, {720, 1600}, {720, 360},  {720, 100}, {400, 240}, {400, 7},    {200, 1199}};

TEST(WindowAxisFilter, EveryTargetPositionIsAWholeBlendOfNeighbouringSourcePositions) {
  for (const auto& [source, target] : kAxisSizes) {
    const AxisFilter f = make_axis_filter(source, target);
    ASSERT_EQ(f.taps.size(), static_cast<std::size_t>(target)) << source << "->" << target;
    int previous_first = 0;
    for (int x = 0; x < target; ++x) {
      const auto& t = f.taps[static_cast<std::size_t>(x)];
      ASSERT_GE(t.count, 1);
      ASSERT_GE(t.first, previous_first) << source << "->" << target << " at " << x;
      ASSERT_LE(t.first + t.count, source);
      // Growing, a target pixel is one source position or a blend of two neighbours.
      if (target >= source) {
        ASSERT_LE(t.count, 2) << source << "->" << target << " at " << x;
      }
      int sum = 0;
      for (int k = 0; k < t.count; ++k) sum += f.weights[static_cast<std::size_t>(t.offset + k)];
      ASSERT_EQ(sum, kFilterUnit) << source << "->" << target << " at " << x;
      previous_first = t.first;
    }
  }
}

TEST(WindowAxisFilter, EverySourcePositionContributesItsShareAtEverySize) {
  for (const auto& [source, target] : kAxisSizes) {
    const AxisFilter f = make_axis_filter(source, target);
    std::vector<int> total(static_cast<std::size_t>(source), 0);
    for (const auto& t : f.taps) {
      for (int k = 0; k < t.count; ++k) {
        total[static_cast<std::size_t>(t.first + k)] +=
            f.weights[static_cast<std::size_t>(t.offset + k)];
      }
    }
    // Each source position's weight summed over the target is its share, target / source
    // pixels. Nearest neighbour misses it by up to a whole pixel (a column drawn once beside
    // one drawn twice, or not at all); the filters stay within a fifth of a pixel.
    const double share = static_cast<double>(kFilterUnit) * target / source;
    for (int i = 0; i < source; ++i) {
      const int got = total[static_cast<std::size_t>(i)];
      EXPECT_GT(got, 0) << source << "->" << target << ": position " << i << " is lost";
      EXPECT_NEAR(got, share, 0.2 * kFilterUnit)
          << source << "->" << target << ": position " << i << " is drawn unevenly";
    }
  }
}

TEST(WindowAxisFilter, WholeMultiplesRepeatEachSourcePositionUnblended) {
  for (const auto& [source, target] : kAxisSizes) {
    if (target % source != 0) continue;
    const AxisFilter f = make_axis_filter(source, target);
    for (int x = 0; x < target; ++x) {
      const auto& t = f.taps[static_cast<std::size_t>(x)];
      EXPECT_EQ(t.count, 1) << source << "->" << target << " at " << x;
      EXPECT_EQ(t.first, x / (target / source)) << source << "->" << target << " at " << x;
    }
  }
}

TEST(WindowPictureScaler, WholeMultiplesMatchTheNearestNeighbourOfTheScanLines) {
  const Fixture f = doubled_lines(32, 20);
  const auto colours = identity_colours();
  for (auto [w, h] : {std::pair{32, 40}, {64, 40}, {96, 80}, {32, 120}, {160, 200}}) {
    EXPECT_EQ(scaled(f.picture(), colours, w, h), nearest(f.picture(), colours, w, h))
        << w << "x" << h;
  }
}

// One lit column (or scan line) in a black picture shows at every size; a picture of one
// colour stays exactly that colour.
TEST(WindowPictureScaler, EachColumnAndLineShowsAtEverySizeAndFlatColoursStayExact) {
  std::array<std::uint32_t, 256> colours{};
  colours[1] = 0xFFFFFFFFu;
  colours[2] = 0x80C0F010u;
  for (const auto& [source, target] : kAxisSizes) {
    // Across: one row, `source` columns wide. Down: one column, `source` lines of their own.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(source), 0);
    std::vector<std::uint16_t> one_row{0}, own_rows(static_cast<std::size_t>(source));
    std::iota(own_rows.begin(), own_rows.end(), std::uint16_t{0});
    for (int lit = 0; lit < source; ++lit) {
      row.assign(row.size(), 0);
      row[static_cast<std::size_t>(lit)] = 1;
      const auto across =
          scaled(RowPicture{source, 1, row.data(), 1, one_row.data()}, colours, target, 1);
      const auto down =
          scaled(RowPicture{1, source, row.data(), source, own_rows.data()}, colours, 1, target);
      for (const auto* line : {&across, &down}) {
        EXPECT_TRUE(std::ranges::any_of(*line, [](std::uint32_t p) { return p != 0; }))
            << source << "->" << target << ": " << lit << " is lost";
      }
    }
    row.assign(row.size(), 2);
    const auto flat =
        scaled(RowPicture{source, 1, row.data(), 1, one_row.data()}, colours, target, 3);
    EXPECT_TRUE(std::ranges::all_of(flat, [&](std::uint32_t p) { return p == colours[2]; }))
        << source << "->" << target;
  }
}

// Both ways: the AVX2 paths (where the processor has them) and the portable ones.
class WindowPictureScalerPaths : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { allow_avx2_paths(GetParam()); }
  void TearDown() override { allow_avx2_paths(true); }
};
INSTANTIATE_TEST_SUITE_P(Paths, WindowPictureScalerPaths, ::testing::Bool());

// At once and twice the picture's width (the default window) each pixel repeats its dot, and
// each line is the blend of its scan lines, pixel by pixel as blend_pixels works it out:
// growing (40 scan lines to 48 lines, as 400 to 480) and shrinking (to 17, a few a line).
TEST_P(WindowPictureScalerPaths, AtOneAndTwiceTheWidthEachLineBlendsItsScanLines) {
  std::mt19937 random(7);
  std::array<std::uint32_t, 256> colours{};
  for (auto& c : colours) c = static_cast<std::uint32_t>(random());
  struct Case {
    int width, factor, height;
  };
  for (auto [width, factor, h] :
       {Case{320, 2, 48}, Case{320, 1, 48}, Case{100, 2, 48}, Case{36, 1, 48}, Case{36, 2, 48},
        Case{100, 2, 17}, Case{36, 1, 17}}) {
    Fixture f = doubled_lines(width, 20);
    for (auto& b : f.bytes) b = static_cast<std::uint8_t>(random());
    const int w = width * factor;
    const AxisFilter down = make_axis_filter(40, h);
    std::vector<std::uint32_t> expected;
    for (int y = 0; y < h; ++y) {
      const AxisFilter::Taps& t = down.taps[static_cast<std::size_t>(y)];
      for (int x = 0; x < w; ++x) {
        std::uint32_t pixels[8] = {};
        for (int k = 0; k < t.count; ++k) {
          const int row = f.line_row[static_cast<std::size_t>(t.first + k)];
          pixels[k] = colours[f.bytes[static_cast<std::size_t>(row * width + x / factor)]];
        }
        expected.push_back(blend_pixels(pixels, down.weights.data() + t.offset, t.count));
      }
    }
    EXPECT_EQ(scaled(f.picture(), colours, w, h), expected)
        << width << " x" << factor << " to " << h << " lines";
  }
}

TEST(WindowPictureScaler, BlendsEachChannelOnItsOwn) {
  const std::uint32_t pair[2] = {0xFF00FF00u, 0x00FF00FFu};
  const std::uint16_t quarter[2] = {192, 64};
  EXPECT_EQ(blend_pixels(pair, quarter, 2), 0xBF40BF40u);
  const std::uint16_t all_second[2] = {0, 256};
  EXPECT_EQ(blend_pixels(pair, all_second, 2), pair[1]);
}

TEST(WindowPictureScaler, RedrawsOnlyTheLinesWhoseColoursChangedAndMatchesAFullDraw) {
  Fixture f = doubled_lines(32, 20);
  auto colours = identity_colours();
  const int w = 53, h = 80;  // blended across, each scan line twice down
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
  // Only the columns the changed dot reaches: source column 3 of 32 is in target columns 4..6
  // of 53 (blended into 4 and 6).
  EXPECT_EQ(spans[0].left, 4);
  EXPECT_EQ(spans[0].width, 3);
  EXPECT_EQ(spans[1].first, 48);
  EXPECT_EQ(spans[1].count, 4);
  EXPECT_EQ(target, scaled(f.picture(), colours, w, h));

  f.line_row[0] = 19;  // the split moves: line 0 shows another row
  scaler.scale_changes(f.picture(), colours, target.data(), w, w, h, false);
  EXPECT_EQ(target, scaled(f.picture(), colours, w, h));

  // Lines blended down (40 scan lines to 97) are redrawn from the rows they blend.
  std::vector<std::uint32_t> taller(static_cast<std::size_t>(w * 97), 0);
  scaler.scale_changes(f.picture(), colours, taller.data(), w, w, 97, true);
  f.bytes[7 * 32] = 201;
  scaler.scale_changes(f.picture(), colours, taller.data(), w, w, 97, false);
  EXPECT_EQ(taller, scaled(f.picture(), colours, w, 97));
}

// Frame after frame of scattered changes (dots, colours, the split), drawn incrementally into
// one target, always equal a full draw, at sizes that grow, grow by whole factors and shrink.
TEST_P(WindowPictureScalerPaths, IncrementalDrawsEqualFullDrawsThroughScatteredChanges) {
  std::mt19937 random(14);
  // Picture widths that are not whole multiples of the vector loops' steps as well.
  struct Size {
    int source, w, h;
  };
  for (auto [source, w, h] : {Size{320, 533, 97}, Size{320, 640, 80}, Size{320, 200, 30},
                              Size{320, 1000, 40}, Size{100, 200, 48}, Size{36, 36, 40}}) {
    Fixture f = doubled_lines(source, 20);
    auto colours = identity_colours();
    std::vector<std::uint32_t> target(static_cast<std::size_t>(w * h), 0);
    PictureScaler scaler;
    scaler.scale_changes(f.picture(), colours, target.data(), w, w, h, true);
    for (int frame = 0; frame < 40; ++frame) {
      for (int i = 0; i < 6; ++i) f.bytes[random() % f.bytes.size()] = random() % 256;
      // One colour, a block of them (colour cycling), or many apart.
      if (frame % 3 == 0) colours[random() % 256] = random();
      if (frame % 4 == 1) {
        const auto first = random() % 250;
        for (std::size_t i = first; i < first + 5; ++i) colours[i] = random();
      }
      if (frame % 5 == 2) {
        for (int i = 0; i < 12; ++i) colours[random() % 256] = random();
      }
      if (frame % 7 == 0) f.line_row[random() % f.line_row.size()] = random() % 20;
      scaler.scale_changes(f.picture(), colours, target.data(), w, w, h, false);
      ASSERT_EQ(target, scaled(f.picture(), colours, w, h))
          << source << " to " << w << "x" << h << " frame " << frame;
    }
  }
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

void set_start_address(pc::Pc& pc, std::uint16_t start) {
  pc.out16(pc::kCrtcIndex,
           static_cast<std::uint16_t>((start >> 8) << 8 | pc::kCrtcStartAddressHigh));
  pc.out16(pc::kCrtcIndex,
           static_cast<std::uint16_t>((start & 0xFF) << 8 | pc::kCrtcStartAddressLow));
}

// The tracked captures go round three frames, so that each frame is filled again a few captures
// after it was last; each capture that reports a new picture must hold what a full capture
// holds, and the scaler fed the tracked frames must draw what it draws from full captures.
TEST(WindowDisplayFrame, TrackedCapturesMatchFullCapturesAndDrawTheSame) {
  pc::Pc pc;
  pc::Registers r;
  r.ax = 0x0013;
  pc.int10(r);
  std::mt19937 random(7);
  for (std::uint32_t i = 0; i < 0x10000; ++i) {
    pc.write8(pc::FarPtr{0xA000, static_cast<std::uint16_t>(i)},
              static_cast<std::uint8_t>(random() % 40));
  }
  constexpr int kWidth = 640, kHeight = 480;
  FrameCapture capture;
  std::array<DisplayFrame, 3> frames;
  DisplayFrame reported;
  bool have_reported = false;
  PictureScaler scaler;
  std::vector<std::uint32_t> target(kWidth * kHeight);
  for (int step = 0; step < 120; ++step) {
    switch (step % 6) {
      case 0:  // a few dots
        for (int k = 0; k < 4; ++k) {
          pc.write8(pc::FarPtr{0xA000, static_cast<std::uint16_t>(random() % 64000)},
                    static_cast<std::uint8_t>(random() % 40));
        }
        break;
      case 1:  // colour cycling of a block, used by some rows only
        pc.out8(pc::kDacWriteIndex, static_cast<std::uint8_t>(random() % 40));
        for (int k = 0; k < 9; ++k) pc.out8(pc::kDacData, static_cast<std::uint8_t>(random() % 64));
        break;
      case 2:  // nothing new
        break;
      case 3:  // the picture shown from elsewhere in memory, wrapping at its end
        set_start_address(pc, static_cast<std::uint16_t>(step % 12 == 3 ? 0 : 0xFFF0 + step % 7));
        break;
      case 4:  // colours of indices no dot uses
        pc.out8(pc::kDacWriteIndex, 200);
        pc.out8(pc::kDacData, static_cast<std::uint8_t>(step));
        break;
      default:
        pc.write8(pc::FarPtr{0xA000, static_cast<std::uint16_t>(random() % 64000)}, 250);
    }
    DisplayFrame& frame = frames[static_cast<std::size_t>(step % 3)];
    DisplayFrame full;
    capture_display_frame(pc, full);
    const bool changed = capture.capture(pc, frame);
    ASSERT_EQ(changed, !have_reported || !same_picture(full, reported)) << "step " << step;
    if (!changed) continue;
    ASSERT_EQ(frame.rows, full.rows) << "step " << step;
    ASSERT_EQ(frame.line_row, full.line_row) << "step " << step;
    ASSERT_EQ(frame.dac, full.dac) << "step " << step;
    ASSERT_NE(frame.mode13_picture().row_serial, nullptr);
    std::array<std::uint32_t, 256> colours{};
    for (std::size_t i = 0; i < 256; ++i) {
      colours[i] = std::uint32_t{frame.dac[3 * i]} << 16 |
                   std::uint32_t{frame.dac[3 * i + 1]} << 8 | frame.dac[3 * i + 2];
    }
    scaler.scale_changes(frame.mode13_picture(), colours, target.data(), kWidth, kWidth, kHeight,
                         !have_reported);
    ASSERT_EQ(target, scaled(full.mode13_picture(), colours, kWidth, kHeight)) << "step " << step;
    reported = full;
    have_reported = true;
  }
}

// A row that keeps its dots is drawn again only when it uses a recoloured index, as the set of
// indices its capture noted says: one row per index, each index recoloured in turn.
TEST(WindowDisplayFrame, ARecolouredIndexRedrawsExactlyTheRowsThatUseIt) {
  pc::Pc pc;
  pc::Registers r;
  r.ax = 0x0013;
  pc.int10(r);
  const std::array<std::uint8_t, 12> indices{0, 2, 7, 8, 9, 63, 64, 65, 127, 128, 200, 255};
  for (std::uint32_t i = 0; i < 64000; ++i) {
    const std::uint32_t row = i / 320;
    // Rows 10, 14, 18, ... each of one index of the table; all others of index 1.
    const bool own = row >= 10 && (row - 10) % 4 == 0 && (row - 10) / 4 < indices.size();
    pc.write8(pc::FarPtr{0xA000, static_cast<std::uint16_t>(i)},
              own ? indices[(row - 10) / 4] : std::uint8_t{1});
  }
  constexpr int kWidth = 640, kHeight = 480;
  const auto colours_of_dac = [](const DisplayFrame& f) {
    std::array<std::uint32_t, 256> colours{};
    for (std::size_t i = 0; i < 256; ++i) {
      colours[i] = std::uint32_t{f.dac[3 * i]} << 16 | std::uint32_t{f.dac[3 * i + 1]} << 8 |
                   f.dac[3 * i + 2];
    }
    return colours;
  };
  FrameCapture capture;
  DisplayFrame frame;
  PictureScaler scaler;
  std::vector<std::uint32_t> target(kWidth * kHeight);
  ASSERT_TRUE(capture.capture(pc, frame));
  scaler.scale_changes(frame.mode13_picture(), colours_of_dac(frame), target.data(), kWidth, kWidth,
                       kHeight, true);
  for (std::size_t k = 0; k < indices.size(); ++k) {
    pc.out8(pc::kDacWriteIndex, indices[k]);
    for (int c = 0; c < 3; ++c) pc.out8(pc::kDacData, static_cast<std::uint8_t>(17 + 3 * k + c));
    ASSERT_TRUE(capture.capture(pc, frame));
    const auto colours = colours_of_dac(frame);
    const auto& spans = scaler.scale_changes(frame.mode13_picture(), colours, target.data(), kWidth,
                                             kWidth, kHeight, false);
    DisplayFrame full;
    capture_display_frame(pc, full);
    ASSERT_EQ(target, scaled(full.mode13_picture(), colours, kWidth, kHeight))
        << "index " << int{indices[k]};
    // Index 1 fills the rest of the picture; every other index only its own row's lines.
    ASSERT_FALSE(spans.empty()) << "index " << int{indices[k]};
    const int row = 10 + 4 * static_cast<int>(k);
    for (const auto& span : spans) {
      EXPECT_LE(span.first, (2 * row + 2) * kHeight / 400 + 1) << "index " << int{indices[k]};
      EXPECT_GE(span.first + span.count, 2 * row * kHeight / 400) << "index " << int{indices[k]};
    }
  }
}

}  // namespace
}  // namespace vgaintro::host::window
