// TrueType rendering into sheet cells, picture quantisation and the 6-bit colour conversion.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "authoring/palette_conversion.hpp"
#include "authoring/picture_input.hpp"
#include "authoring/truetype_font.hpp"

namespace vgaintro::authoring {
namespace {

// Checks how colours and glyphs reach the 320 x 200, 256-colour form. The conversion test runs
// over the whole 6-bit range; the font test draws into a bare sheet buffer and reads it back pixel
// by pixel. The picture tests hand make_indexed_picture a PngPicture filled in memory, either RGBA
// or already indexed, and look at the pixels and palette it returns. Tests that need the quantiser
// skip themselves when can_quantise() is false.
constexpr const char* kDejaVuBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

TEST(PaletteConversion, EverySixBitValueSurvivesTheTripThroughEightBits) {
  for (int v = 0; v < 64; ++v) {
    // Adding 31 before dividing by 63 rounds to nearest. For v = 12 this gives 3091 / 63 = 49,
    // while the shifted form below gives 48; both must count as exact.
    const auto eight = static_cast<std::uint8_t>((v * 255 + 31) / 63);
    EXPECT_EQ(to_6bit(eight), v);
    EXPECT_TRUE(is_exact_6bit(eight));
    EXPECT_TRUE(is_exact_6bit(static_cast<std::uint8_t>(v << 2 | v >> 4)));
  }
  // 2 falls between 0 and 4, the 8-bit forms of 0 and 1.
  EXPECT_FALSE(is_exact_6bit(2));
}

TEST(TrueTypeFont, GlyphsTakeTheGradientRowByRowAndMissingOnesStayBlank) {
  std::ifstream in(kDejaVuBold, std::ios::binary);
  ASSERT_TRUE(in) << "fonts-dejavu-core is in the Makefile's packages";
  const std::vector<std::uint8_t> font((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
  TrueTypeStyle style;
  style.cell_width = 20;
  style.cell_height = 20;
  style.pixel_size = 18;
  style.first_colour = 100;
  style.colour_count = 10;
  style.background = 7;
  std::vector<std::uint8_t> sheet(64000, 0);
  // The two cells start at sheet offsets 0 and 20, so they lie side by side in the top 20 rows.
  render_truetype(font, style, {U'I', U'\uE000'}, {0, 20},
                  std::span<std::uint8_t, 64000>(sheet.data(), 64000));
  int lit = 0;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) {
      const std::uint8_t c = sheet[static_cast<std::size_t>(y * 320 + x)];
      if (c != 7) {
        // Ten colours over 20 rows give two rows to each colour: row 0 has 100, row 19 has 109.
        EXPECT_EQ(c, 100 + y / 2) << x << "," << y;
        ++lit;
      }
      EXPECT_EQ(sheet[static_cast<std::size_t>(y * 320 + 20 + x)], 7);  // private-use: no glyph
    }
  }
  // Without this a cell left wholly blank would pass the loop above.
  EXPECT_GT(lit, 30);
  EXPECT_EQ(sheet[40], 0);  // outside the cells: untouched
  EXPECT_THROW(render_truetype(std::vector<std::uint8_t>(100, 1), style, {U'A'}, {0},
                               std::span<std::uint8_t, 64000>(sheet.data(), 64000)),
               FontInputError);
}

TEST(PictureInput, RgbPicturesAreQuantisedAroundTheReservedColours) {
  if (!can_quantise()) GTEST_SKIP() << "built without libimagequant";
  PngPicture png;
  png.width = 320;
  png.height = 200;
  // Red takes all 256 values along a row and green is the row number: 51200 colours, far more than
  // the 192 free entries.
  for (int i = 0; i < 64000; ++i) {
    png.rgba.insert(png.rgba.end(), {static_cast<std::uint8_t>(i % 320 * 255 / 319),
                                     static_cast<std::uint8_t>(i / 320), 90, 255});
  }
  std::bitset<256> reserved;
  for (int c = 0; c < 64; ++c) reserved.set(static_cast<std::size_t>(c));
  const IndexedPicture picture = make_indexed_picture(png, reserved);
  ASSERT_EQ(picture.pixels.size(), 64000u);
  for (std::uint8_t p : picture.pixels) ASSERT_GE(p, 64);
  for (std::size_t i = 0; i < 64 * 3; ++i) EXPECT_EQ(picture.palette[i], 0);
  for (std::uint8_t v : picture.palette) EXPECT_LE(v, 63);
  // The top-left pixel is near black-red-blue (0, 0, 90).
  const std::size_t top_left = 3u * picture.pixels[0];
  EXPECT_LE(picture.palette[top_left], 3);
  // Blue 90 is 90 * 63 / 255, about 22, in 6 bits.
  EXPECT_NEAR(picture.palette[top_left + 2], 22, 3);
}

TEST(PictureInput, IndexedPicturesKeepTheirPixelsAndRoundTheirPalette) {
  PngPicture png;
  png.width = 320;
  png.height = 200;
  png.indexed = true;
  // Index 5 lies past the two palette entries, yet the pixels must come back unchanged.
  png.indices.assign(64000, 5);
  png.palette = {{0, 0, 0}, {255, 130, 2}};
  const IndexedPicture picture = make_indexed_picture(png, {});
  EXPECT_EQ(picture.pixels, png.indices);
  EXPECT_EQ(picture.palette[3], 63);
  EXPECT_EQ(picture.palette[4], 32);
  EXPECT_EQ(picture.palette[5], 0);
  // Entries are counted, not components: 255 and 130 are exact, so only the blue of entry 1 makes
  // it inexact.
  EXPECT_EQ(picture.inexact_entries, 1);  // 2 is no 6-bit value's 8-bit form
}

}  // namespace
}  // namespace vgaintro::authoring

namespace vgaintro::authoring {
namespace {

TEST(PictureInput, FixedColoursKeepTheirIndicesSoPixelsOfThatColourUseThem) {
  if (!can_quantise()) GTEST_SKIP() << "built without libimagequant";
  PngPicture png;
  png.width = 320;
  png.height = 200;
  for (int i = 0; i < 64000; ++i) {
    const bool red = i % 320 < 100;
    png.rgba.insert(png.rgba.end(), {static_cast<std::uint8_t>(red ? 255 : i % 320 / 2),
                                     static_cast<std::uint8_t>(red ? 0 : 40), 60, 255});
  }
  FixedColours fixed;
  fixed[77] = std::array<std::uint8_t, 3>{63, 0, 15};  // the red of the left part, 6-bit
  const IndexedPicture picture = make_indexed_picture(png, {}, fixed);
  EXPECT_EQ(picture.pixels[0], 77);
  // Row 100, column 50 is still inside the red part, which is columns 0 to 99.
  EXPECT_EQ(picture.pixels[320 * 100 + 50], 77);
  EXPECT_EQ(picture.palette[3 * 77], 63);
  EXPECT_EQ(picture.palette[3 * 77 + 2], 15);
  EXPECT_NE(picture.pixels[319], 77);
}

}  // namespace
}  // namespace vgaintro::authoring
