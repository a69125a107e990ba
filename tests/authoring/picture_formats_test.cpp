// Project pictures in every format read, damaged files refused without a fault, and the fits
// that make a picture of any size into the 320 x 200 screen shown at 4:3.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "authoring/picture_file.hpp"
#include "authoring/picture_fit.hpp"
#include "picture_files.hpp"
#include "render/png_writer.hpp"

namespace vgaintro::authoring {
namespace {

using testing::BmpLayout;

// A 5 x 3 picture of four colours: red and green on the top row, blue below, white in the
// corner; small enough to compare pixel by pixel, odd sized to catch row padding.
constexpr int kWidth = 5;
constexpr int kHeight = 3;
const std::vector<std::array<std::uint8_t, 3>> kColours = {
    {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
const std::vector<std::uint8_t> kIndices = {0, 0, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3};

std::vector<std::uint8_t> rgb_of_indices() {
  std::vector<std::uint8_t> rgb;
  for (std::uint8_t i : kIndices) rgb.insert(rgb.end(), kColours[i].begin(), kColours[i].end());
  return rgb;
}

std::vector<std::uint32_t> packed_of_indices(bool as_rgb) {
  std::vector<std::uint32_t> out;
  for (std::uint8_t i : kIndices) {
    const auto& c = kColours[i];
    out.push_back(as_rgb ? (c[0] << 16 | c[1] << 8 | c[2]) : i);
  }
  return out;
}

struct FormatCase {
  const char* name;
  std::function<std::vector<std::uint8_t>()> encode;
  bool indexed;
  int tolerance;  // per component, for lossy or narrow formats
};

std::vector<std::uint8_t> bmp(const BmpLayout& layout) {
  return testing::encode_bmp(kWidth, kHeight, packed_of_indices(layout.bits > 8), kColours, layout);
}

const std::vector<FormatCase>& format_cases() {
  static const std::vector<FormatCase> cases = {
      {"png rgb", [] { return render::encode_rgb_png(kWidth, kHeight, rgb_of_indices()); }, false,
       0},
      {"png interlaced",
       [] { return testing::encode_interlaced_png(kWidth, kHeight, rgb_of_indices()); }, false, 0},
      {"jpeg", [] { return testing::encode_jpeg(kWidth, kHeight, rgb_of_indices()); }, false, 24},
      {"gif", [] { return testing::encode_gif(kWidth, kHeight, kIndices, kColours); }, true, 0},
      {"gif interlaced",
       [] { return testing::encode_gif(kWidth, kHeight, kIndices, kColours, true); }, true, 0},
      {"bmp 1 bit", [] { return bmp({.bits = 1}); }, true, 0},
      {"bmp 4 bits", [] { return bmp({.bits = 4}); }, true, 0},
      {"bmp 8 bits top down", [] { return bmp({.bits = 8, .top_down = true}); }, true, 0},
      {"bmp 16 bits", [] { return bmp({.bits = 16}); }, false, 0},
      {"bmp 24 bits", [] { return bmp({.bits = 24}); }, false, 0},
      {"bmp 32 bits fields",
       [] {
         return bmp({.bits = 32, .bit_fields = true, .masks = {0xFF00, 0xFF0000, 0xFF000000}});
       },
       false, 0},
      {"bmp 16 bits 565",
       [] {
         return bmp({.bits = 16, .bit_fields = true, .masks = {0xF800, 0x7E0, 0x1F}});
       },
       false, 0},
  };
  return cases;
}

TEST(PictureFormats, EveryFormatDecodesToTheSamePixels) {
  for (const FormatCase& c : format_cases()) {
    SCOPED_TRACE(c.name);
    // 1-bit BMPs hold two colours: the table's first two.
    const bool two_colours = std::string(c.name) == "bmp 1 bit";
    std::vector<std::uint8_t> indices = kIndices;
    if (two_colours) {
      for (auto& i : indices) i = i % 2;
    }
    std::vector<std::uint8_t> bytes;
    if (two_colours) {
      std::vector<std::uint32_t> packed(indices.begin(), indices.end());
      bytes =
          testing::encode_bmp(kWidth, kHeight, packed, std::span(kColours).first(2), {.bits = 1});
    } else {
      bytes = c.encode();
    }
    const DecodedPicture p = decode_picture_file(bytes);
    ASSERT_EQ(p.width, kWidth);
    ASSERT_EQ(p.height, kHeight);
    EXPECT_EQ(p.indexed, c.indexed);
    const std::vector<std::uint8_t> rgba = rgba_pixels(p);
    ASSERT_EQ(rgba.size(), kIndices.size() * 4);
    for (std::size_t i = 0; i < indices.size(); ++i) {
      for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(rgba[4 * i + k], kColours[indices[i]][k], c.tolerance) << "pixel " << i;
      }
      EXPECT_EQ(rgba[4 * i + 3], 255);
    }
  }
}

// Every prefix of every file, and files whose header claims far too many pixels: each is
// decoded or refused with a reason, never read out of bounds (the sanitizer build checks).
TEST(PictureFormats, DamagedAndOversizedFilesAreRefusedWithAReason) {
  for (const FormatCase& c : format_cases()) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> whole = c.encode();
    for (std::size_t n = 0; n < whole.size(); ++n) {
      const std::vector<std::uint8_t> part(whole.begin(), whole.begin() + n);
      try {
        (void)decode_picture_file(part);
      } catch (const PictureInputError& e) {
        EXPECT_STRNE(e.what(), "");
      }
    }
  }
  const PictureBounds small{4, 4, 16};
  for (const FormatCase& c : format_cases()) {
    SCOPED_TRACE(c.name);
    try {
      (void)decode_picture_file(c.encode(), small);
      ADD_FAILURE() << "a 5 x 3 picture passed bounds of 4 x 4";
    } catch (const PictureInputError& e) {
      EXPECT_NE(std::string(e.what()).find("5 x 3"), std::string::npos) << e.what();
    }
  }
  // A BMP header of 100000 x 100000 pixels and no pixels: refused by its header.
  std::vector<std::uint8_t> huge = bmp({.bits = 24});
  huge[18] = 0xA0, huge[19] = 0x86, huge[20] = 0x01;  // width 100,000
  huge[22] = 0xA0, huge[23] = 0x86, huge[24] = 0x01;  // height 100,000
  EXPECT_THROW((void)decode_picture_file(huge), PictureInputError);
  EXPECT_THROW((void)decode_picture_file(std::vector<std::uint8_t>{'G', 'I', 'F'}),
               PictureInputError);
  try {
    (void)decode_picture_file(std::vector<std::uint8_t>(64, 'x'));
    ADD_FAILURE() << "text taken for a picture";
  } catch (const PictureInputError& e) {
    EXPECT_NE(std::string(e.what()).find("PNG, JPEG, GIF or BMP"), std::string::npos);
  }
}

DecodedPicture solid(int width, int height, std::array<std::uint8_t, 3> rgb) {
  DecodedPicture p;
  p.width = width;
  p.height = height;
  for (int i = 0; i < width * height; ++i)
    p.rgba.insert(p.rgba.end(), {rgb[0], rgb[1], rgb[2], 255});
  return p;
}

std::array<std::uint8_t, 3> at(const DecodedPicture& p, int x, int y) {
  const std::size_t i = (static_cast<std::size_t>(y) * 320 + x) * 4;
  return {p.rgba[i], p.rgba[i + 1], p.rgba[i + 2]};
}

TEST(PictureFit, EachFitKeepsTheShapeAsSeenAtFourToThree) {
  // A flat colour stays exactly that colour, whatever the scale.
  for (const PictureFit fit : {PictureFit::crop, PictureFit::stretch}) {
    const DecodedPicture out = fit_to_screen(solid(1000, 999, {128, 64, 200}), fit);
    ASSERT_EQ(out.width, 320);
    ASSERT_EQ(out.height, 200);
    for (int y = 0; y < 200; y += 7) {
      for (int x = 0; x < 320; x += 13) {
        EXPECT_EQ(at(out, x, y), (std::array<std::uint8_t, 3>{128, 64, 200}));
      }
    }
  }
  // 4:1 letterboxed at 4:3: a third of the height, 67 rows from row 66; black above and below.
  const DecodedPicture wide =
      fit_to_screen(solid(800, 200, {255, 255, 255}), PictureFit::letterbox);
  const std::array<std::uint8_t, 3> black{0, 0, 0}, white{255, 255, 255};
  EXPECT_EQ(at(wide, 160, 65), black);
  EXPECT_EQ(at(wide, 160, 66), white);
  EXPECT_EQ(at(wide, 160, 132), white);
  EXPECT_EQ(at(wide, 160, 133), black);
  // 1:1 beside black bars: 240 of 320 columns.
  const DecodedPicture square =
      fit_to_screen(solid(300, 300, {255, 255, 255}), PictureFit::letterbox);
  EXPECT_EQ(at(square, 39, 100), black);
  EXPECT_EQ(at(square, 40, 100), white);
  EXPECT_EQ(at(square, 279, 100), white);
  EXPECT_EQ(at(square, 280, 100), black);
  // Crop of a 2:1 picture keeps its middle 4:3: red edges a sixth wide each are cut away.
  DecodedPicture banded = solid(1200, 600, {0, 0, 255});
  for (int y = 0; y < 600; ++y) {
    for (int x : {0, 1199}) {
      for (int k = 0; k < 190; ++k) {
        const int column = x == 0 ? k : 1199 - k;
        std::uint8_t* p = banded.rgba.data() + (static_cast<std::size_t>(y) * 1200 + column) * 4;
        p[0] = 255, p[2] = 0;
      }
    }
  }
  const DecodedPicture cropped = fit_to_screen(banded, PictureFit::crop);
  for (int x = 0; x < 320; ++x)
    EXPECT_EQ(at(cropped, x, 100), (std::array<std::uint8_t, 3>{0, 0, 255})) << x;
  // Stretch keeps all of it: the red edges are there, the middle blue.
  const DecodedPicture stretched = fit_to_screen(banded, PictureFit::stretch);
  EXPECT_EQ(at(stretched, 0, 100), (std::array<std::uint8_t, 3>{255, 0, 0}));
  EXPECT_EQ(at(stretched, 160, 100), (std::array<std::uint8_t, 3>{0, 0, 255}));
  EXPECT_EQ(picture_fit_named("letterbox"), PictureFit::letterbox);
  EXPECT_EQ(picture_fit_named("fill"), std::nullopt);
}

// Pictures of extreme shapes: a flat colour stays flat over the screen when cropped or
// stretched, and letterboxed it keeps at least one column or row in the middle, black around.
TEST(PictureFit, ExtremeShapesFillTheScreenOrItsMiddle) {
  const std::array<std::uint8_t, 3> colour{40, 200, 90}, black{0, 0, 0};
  for (const auto& [width, height] : std::vector<std::pair<int, int>>{
           {1, 1}, {1, 1000}, {5000, 3}, {16384, 1}, {2, 16384}, {321, 201}, {319, 199}}) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    for (const PictureFit fit : {PictureFit::crop, PictureFit::stretch}) {
      const DecodedPicture out = fit_to_screen(solid(width, height, colour), fit);
      ASSERT_EQ(out.width, 320);
      ASSERT_EQ(out.height, 200);
      for (int y = 0; y < 200; y += 3) {
        for (int x = 0; x < 320; x += 5) ASSERT_EQ(at(out, x, y), colour) << x << ", " << y;
      }
    }
    const DecodedPicture boxed = fit_to_screen(solid(width, height, colour), PictureFit::letterbox);
    ASSERT_EQ(boxed.width, 320);
    ASSERT_EQ(boxed.height, 200);
    // A picture of one column or row lands on the column or row left of the middle.
    EXPECT_EQ(at(boxed, 159, 99), colour);
    const bool taller = width * 200 * 4 < height * 320 * 3;  // narrower than 4:3 as seen
    const bool wider = width * 200 * 4 > height * 320 * 3 + 320 * 3;
    if (taller) {
      EXPECT_EQ(at(boxed, 0, 100), black);
    }
    if (wider) {
      EXPECT_EQ(at(boxed, 160, 0), black);
    }
  }
}

// A large picture is scaled on several threads, each taking rows as it is free: however many
// share the work, every pixel comes out the same, and the progress told climbs to 1.
TEST(PictureFit, AnyNumberOfThreadsGivesTheSamePicture) {
  DecodedPicture noisy;
  noisy.width = 1700;
  noisy.height = 1100;
  std::uint32_t state = 12345;
  for (int i = 0; i < noisy.width * noisy.height * 4; ++i) {
    state = state * 1664525u + 1013904223u;  // a fixed sequence: the same picture every run
    noisy.rgba.push_back(static_cast<std::uint8_t>(i % 4 == 3 ? 128 + (state >> 25) : state >> 24));
  }
  for (const PictureFit fit : {PictureFit::crop, PictureFit::letterbox, PictureFit::stretch}) {
    const DecodedPicture alone = fit_to_screen(noisy, fit, {}, 1);
    for (const unsigned threads : {2u, 3u, 8u, 0u}) {
      double last = 0;
      bool climbing = true;
      const DecodedPicture shared = fit_to_screen(
          noisy, fit,
          [&](double done) {
            climbing = climbing && done >= last && done <= 1.0;
            last = done;
          },
          threads);
      EXPECT_EQ(shared.rgba, alone.rgba) << threads << " threads";
      EXPECT_TRUE(climbing) << threads << " threads";
      EXPECT_EQ(last, 1.0) << threads << " threads";
    }
  }
}

}  // namespace
}  // namespace vgaintro::authoring
