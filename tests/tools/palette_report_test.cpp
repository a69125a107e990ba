#include "tools/palette_report.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "image/fields.hpp"
#include "image_builder.hpp"
#include "tools/image_report_json.hpp"

namespace vgaintro::tools {
namespace {

using testing::ImageBuilder;

// A picture of colours 1 and 2 only, a font sheet of 2 and 3: 0 and 4..255 are unused.
image::IntroImage two_colour_image() {
  ImageBuilder builder;
  builder.palette_colour(1, 63, 0, 0).palette_colour(3, 0, 0, 63).palette_colour(200, 63, 63, 63);
  auto& image = builder.image();
  auto pixels = fields::picture_pixels.span(image);
  std::fill(pixels.begin(), pixels.end(), 1);
  std::fill(pixels.begin(), pixels.begin() + 10, 2);
  auto sheet = fields::font_sheet.span(image);
  std::fill(sheet.begin(), sheet.end(), 3);
  std::fill(sheet.begin(), sheet.begin() + 5, 2);
  return builder.build();
}

TEST(PaletteReport, EachEntryCountsThePixelsThatUseIt) {
  const auto image = two_colour_image();
  const auto entries = palette_entries(image);
  ASSERT_EQ(entries.size(), 256u);
  EXPECT_EQ(entries[1].picture_pixels, 64000 - 10);
  EXPECT_EQ(entries[2].picture_pixels, 10);
  EXPECT_EQ(entries[2].font_pixels, 5);
  EXPECT_EQ(entries[3].font_pixels, 64000 - 5);
  EXPECT_EQ(entries[1].dac, (std::array<std::uint8_t, 3>{63, 0, 0}));
  EXPECT_EQ(entries[1].rgb, (std::array<std::uint8_t, 3>{255, 0, 0}));
  EXPECT_EQ(palette_summary(image),
            "2 entries in the picture, 1 only in the font sheet; no pixel uses 0..1, 4..256");
  // The JSON report has them too, after the keys it always had.
  const std::string json = image_report_json(image, std::nullopt);
  EXPECT_NE(json.find("\"palette\":[{\"dac\":[0,0,0],\"font_pixels\":0,\"index\":0,"
                      "\"picture_pixels\":0,\"rgb\":\"#000000\"},{\"dac\":[63,0,0]"),
            std::string::npos);
  EXPECT_NE(json.find("\"limits_broken\":[]"), std::string::npos);
}

TEST(PaletteReport, SwatchesShowEachColourInItsCellAndMarkTheUnusedOnes) {
  const auto rgb = palette_swatches(two_colour_image());
  ASSERT_EQ(rgb.size(), static_cast<std::size_t>(kSwatchPictureSize * kSwatchPictureSize * 3));
  const auto pixel = [&](int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(y) * kSwatchPictureSize + x) * 3;
    return std::array<std::uint8_t, 3>{rgb[at], rgb[at + 1], rgb[at + 2]};
  };
  constexpr int kCell = kSwatchPictureSize / 16;
  // Colour 1, used: red all over its cell but the border.
  EXPECT_EQ(pixel(kCell + 3, 3), (std::array<std::uint8_t, 3>{255, 0, 0}));
  EXPECT_EQ(pixel(kCell + kCell / 2, kCell / 2), (std::array<std::uint8_t, 3>{255, 0, 0}));
  // Colour 200 (row 12, column 8), white and unused: a dark mark in its corner.
  const int x = 8 * kCell, y = 12 * kCell;
  EXPECT_EQ(pixel(x + kCell / 2, y + kCell / 2), (std::array<std::uint8_t, 3>{255, 255, 255}));
  EXPECT_LT(pixel(x + 2, y + 2)[0], 128);
  // Colour 3, blue and used by the font sheet only: no mark.
  EXPECT_EQ(pixel(3 * kCell + 2, 2), (std::array<std::uint8_t, 3>{0, 0, 255}));
}

}  // namespace
}  // namespace vgaintro::tools
