#include "render/frame_scaler.hpp"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <utility>

namespace vgaintro::render {
namespace {

// A source whose every pixel has its own colour index pattern, and a palette whose colours all
// differ, so a pixel taken from the wrong place shows.
IndexedScreen patterned(int width, int height) {
  IndexedScreen s{width, height, {}};
  s.pixels.resize(static_cast<std::size_t>(width * height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The cast wraps at 256. Neighbours differ by 7 across and 13 down, and since both steps are
      // odd an index repeats in a row or column only after 256 pixels.
      s.pixels[static_cast<std::size_t>(y * width + x)] = static_cast<std::uint8_t>(x * 7 + y * 13);
    }
  }
  return s;
}

std::array<Rgb, 256> distinct_colours() {
  std::array<Rgb, 256> colours{};
  for (int i = 0; i < 256; ++i) {
    // Red is the index itself, which alone makes all 256 colours differ; blue wraps, so index 100
    // gives (100, 155, 44).
    colours[static_cast<std::size_t>(i)] =
        Rgb{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
            static_cast<std::uint8_t>(i * 3)};
  }
  return colours;
}

// Rows are packed at three bytes a pixel with no padding: at width 320, pixel (2, 1) starts at
// byte (320 + 2) * 3 = 966.
Rgb pixel_at(const std::vector<std::uint8_t>& rgb, int width, int x, int y) {
  const auto at = static_cast<std::size_t>((y * width + x) * 3);
  return Rgb{rgb[at], rgb[at + 1], rgb[at + 2]};
}

// Width and height must be whole multiples of the source's, but the two factors may differ:
// 320x400 to 1600x1200 is 5 across and 3 down.
struct ExactCase {
  int source_width, source_height, width, height;
};

class ExactScaling : public ::testing::TestWithParam<ExactCase> {};

TEST_P(ExactScaling, EverySourcePixelBecomesABlockOfItsColour) {
  const ExactCase c = GetParam();
  const IndexedScreen source = patterned(c.source_width, c.source_height);
  const auto colours = distinct_colours();
  FrameScaler scaler(c.width, c.height);
  ASSERT_TRUE(scaler.exact_for(c.source_width, c.source_height));
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(c.width * c.height * 3));
  std::vector<std::uint8_t> indices(static_cast<std::size_t>(c.width * c.height));
  scaler.scale_rgb(source, colours, rgb);
  scaler.scale_indices(source, indices);
  // With factors 5 and 3, output pixel (12, 7) must show source pixel (12 / 5, 7 / 3) = (2, 2).
  const int across = c.width / c.source_width, down = c.height / c.source_height;
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      const std::uint8_t index =
          source.pixels[static_cast<std::size_t>((y / down) * c.source_width + x / across)];
      ASSERT_EQ(pixel_at(rgb, c.width, x, y), colours[index]) << x << "," << y;
      ASSERT_EQ(indices[static_cast<std::size_t>(y * c.width + x)], index) << x << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ExactScaling,
                         ::testing::Values(ExactCase{320, 400, 320, 400},
                                           ExactCase{320, 400, 1600, 1200},
                                           ExactCase{320, 400, 640, 400},
                                           ExactCase{720, 400, 1440, 1200}));

TEST(SharpBilinearScaling, KeepsBlockInteriorsExactAndBlendsOnlyNeighbours) {
  // 720x400 text dots to 1600x1200: prescaled 2x3 to 1440x1200, then filtered across.
  const IndexedScreen source = patterned(720, 400);
  const auto colours = distinct_colours();
  FrameScaler scaler(1600, 1200);
  ASSERT_FALSE(scaler.exact_for(720, 400));
  std::vector<std::uint8_t> rgb(1600 * 1200 * 3);
  scaler.scale_rgb(source, colours, rgb);
  int exact_pixels = 0;
  for (int y = 0; y < 1200; ++y) {
    for (int x = 0; x < 1600; ++x) {
      const Rgb got = pixel_at(rgb, 1600, x, y);
      // Each output pixel lies between the two source dots around its centre.
      const int centre = (2 * x + 1) * 720 / 3200;
      // Here a is the dot under the output pixel's centre, b and c its right and left neighbours,
      // clamped at the edges. For x = 100 the centre is 201 * 720 / 3200 = 45. Rows need only y /
      // 3, because 400 lines fit 1200 exactly.
      const Rgb a = colours[source.pixels[static_cast<std::size_t>((y / 3) * 720 + centre)]];
      const Rgb b =
          colours[source
                      .pixels[static_cast<std::size_t>((y / 3) * 720 + std::min(centre + 1, 719))]];
      const Rgb c =
          colours[source.pixels[static_cast<std::size_t>((y / 3) * 720 + std::max(centre - 1, 0))]];
      const auto between = [](std::uint8_t v, std::uint8_t p, std::uint8_t q) {
        return v >= std::min(p, q) && v <= std::max(p, q);
      };
      // Red and green must fit the same neighbour; red from one side and green from the other
      // fails.
      const bool near_next = between(got.r, a.r, b.r) && between(got.g, a.g, b.g);
      const bool near_previous = between(got.r, a.r, c.r) && between(got.g, a.g, c.g);
      ASSERT_TRUE(near_next || near_previous) << x << "," << y;
      if (got == a) ++exact_pixels;
    }
  }
  // Most pixels sit inside a prescaled dot and keep its colour; only the seams blend.
  EXPECT_GT(exact_pixels, 1600 * 1200 / 2);
}

TEST(ExactScaling, RowsShownOnTwoScanLinesScaleExactlyToWholeMultiplesOfTheRows) {
  // 320x200 rows doubled into 320x400 scan lines, to 1600x1000 (5x5 a row pixel).
  const IndexedScreen rows = patterned(320, 200);
  IndexedScreen lines{320, 400, std::vector<std::uint8_t>(320 * 400)};
  for (int y = 0; y < 400; ++y) {
    std::copy_n(rows.pixels.begin() + (y / 2) * 320, 320, lines.pixels.begin() + y * 320);
  }
  const auto colours = distinct_colours();
  FrameScaler scaler(1600, 1000);
  std::vector<std::uint8_t> rgb(1600 * 1000 * 3);
  // 1000 is not a whole multiple of 400 lines but is five times 200 rows, so an exact result
  // depends on treating equal pairs of lines as one row.
  scaler.scale_rgb(lines, colours, rgb);
  // Steps of 3 and 7 share no factor with the block size 5, so the samples still fall on every
  // position within a block.
  for (int y = 0; y < 1000; y += 3) {
    for (int x = 0; x < 1600; x += 7) {
      ASSERT_EQ(pixel_at(rgb, 1600, x, y),
                colours[rows.pixels[static_cast<std::size_t>((y / 5) * 320 + x / 5)]])
          << x << "," << y;
    }
  }
  // A split on an odd scan line breaks a pair: that frame is filtered, and the odd line shows.
  lines.pixels[321 * 320 + 5] ^= 1;
  scaler.scale_rgb(lines, colours, rgb);
  EXPECT_EQ(pixel_at(rgb, 1600, 27, 803), colours[lines.pixels[321 * 320 + 5]]);
}

TEST(SharpBilinearScaling, AUniformPictureStaysUniformAtAnySize) {
  IndexedScreen source{320, 400, std::vector<std::uint8_t>(320 * 400, 9)};
  const auto colours = distinct_colours();
  for (const auto& [w, h] : {std::pair{1000, 750}, std::pair{333, 211}, std::pair{100, 80}}) {
    FrameScaler scaler(w, h);
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w * h * 3));
    scaler.scale_rgb(source, colours, rgb);
    // Red equals the colour index in this palette, so a single red value of 9 means no pixel
    // drifted. Filter weights that did not add up to one would show here, both when enlarging and
    // when shrinking.
    std::set<std::uint8_t> reds;
    for (std::size_t i = 0; i < rgb.size(); i += 3) reds.insert(rgb[i]);
    EXPECT_EQ(reds, std::set<std::uint8_t>{colours[9].r}) << w << "x" << h;
  }
}

// A window takes the same pixels as 32-bit words, in rows wider than the picture: each word is
// the RGB pixel with an opaque fourth byte, whether exact or filtered, and the rest of each row
// stays as it was.
TEST(PixelWords, HoldTheRgbPixelsOpaqueAndLeaveTheRestOfTheirRows) {
  const IndexedScreen source = patterned(320, 400);
  const auto colours = distinct_colours();
  for (const auto& [w, h] : {std::pair{640, 400}, std::pair{640, 480}, std::pair{533, 400},
                             std::pair{300, 250}, std::pair{1600, 1200}}) {
    FrameScaler scaler(w, h);
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w * h * 3));
    scaler.scale_rgb(source, colours, rgb);
    const int pitch = w + 3;
    std::vector<std::uint32_t> words(static_cast<std::size_t>(pitch * h), 0x12345678u);
    scaler.scale_xrgb(source, colours, words.data(), pitch);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < pitch; ++x) {
        const std::uint32_t word = words[static_cast<std::size_t>(y * pitch + x)];
        if (x >= w) {
          ASSERT_EQ(word, 0x12345678u) << w << "x" << h << " at " << x << "," << y;
          continue;
        }
        const Rgb c = pixel_at(rgb, w, x, y);
        ASSERT_EQ(word, 0xFF000000u | std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b)
            << w << "x" << h << " at " << x << "," << y;
      }
    }
  }
  std::vector<std::uint32_t> narrow(10);
  EXPECT_THROW(FrameScaler(10, 1).scale_xrgb(source, colours, narrow.data(), 9),
               std::invalid_argument);
}

}  // namespace
}  // namespace vgaintro::render
