/*
 * Checks the two PNG files that write_screenshot makes from one ScreenshotSource, and the scaling
 * rule of scale_nearest by itself. The screenshot test runs a presentation, collects the raw
 * frame, the shown picture and the DAC registers, writes the files into a scratch directory and
 * reads them back with libpng through read_png. The indexed file is compared with video memory,
 * the scaled one with the shown picture looked up in the palette.
 */
#include "host/screenshot.hpp"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "image_builder.hpp"
#include "recording_host.hpp"

namespace vgaintro::host {
namespace {

namespace fs = std::filesystem;

// The defaults double as the result of a failed read: a width of 0 makes the size assertions stop
// the test before any pixel is indexed.
struct Png {
  png_uint_32 width = 0, height = 0;
  int colour_type = -1;
  std::vector<png_color> palette;
  png_uint_32 ppu_x = 0, ppu_y = 0;
  std::vector<std::uint8_t> pixels;  // rows as stored
};

// Reads the header first, since the size and row length it gives are needed to allocate the
// pixels.
Png read_png(const fs::path& path) {
  Png out;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return out;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back to this point, so the reader and the file are released
  // here and an empty Png is returned instead of a half-filled one.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return Png{};
  }
  png_init_io(png, f);
  png_read_info(png, info);
  out.width = png_get_image_width(png, info);
  out.height = png_get_image_height(png, info);
  out.colour_type = png_get_color_type(png, info);
  png_colorp colours = nullptr;
  int count = 0;
  // The colours belong to libpng's info structure, so they are copied before it is destroyed. A
  // file without a palette leaves the vector empty.
  if (png_get_PLTE(png, info, &colours, &count)) out.palette.assign(colours, colours + count);
  int unit = 0;
  png_get_pHYs(png, info, &out.ppu_x, &out.ppu_y, &unit);
  const std::size_t row_bytes = png_get_rowbytes(png, info);
  out.pixels.resize(row_bytes * out.height);
  std::vector<png_bytep> rows(out.height);
  // libpng fills the image through one pointer per row; these point into out.pixels, which must
  // not be resized from here on.
  for (png_uint_32 y = 0; y < out.height; ++y) rows[y] = out.pixels.data() + y * row_bytes;
  png_read_image(png, rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return out;
}

class Screenshot : public ::testing::Test {
 protected:
  // The process id keeps test processes that run at the same time out of each other's directory.
  fs::path dir_ = fs::temp_directory_path() / ("screenshot_test_" + std::to_string(getpid()));
  void SetUp() override { fs::create_directories(dir_); }
  void TearDown() override { fs::remove_all(dir_); }
};

TEST_F(Screenshot, WritesTheRawFrameIndexedWithPaletteAndAspectAndTheShownPictureAtFourByThree) {
  auto image = testing::ImageBuilder().build();
  pc::Pc pc;
  testing::RecordingHost recorder;
  recorder.stop_at(4);
  testing::run_presentation(image, pc, recorder);
  const auto vram = pc.video_memory();
  // The raw frame is the first 320 * 200 = 64,000 bytes of video memory, while the shown picture
  // is what the scan-out makes of the machine's state.
  ScreenshotSource source{render::IndexedScreen{320, 200, {vram.begin(), vram.begin() + 64000}},
                          render::scan_out_mode13(pc), pc.dac().registers()};
  const ScreenshotFiles files = write_screenshot(dir_, "shot", source);
  EXPECT_EQ(files.indexed, dir_ / "shot.png");
  EXPECT_EQ(files.scaled, dir_ / "shot-4x3.png");

  const Png raw = read_png(files.indexed);
  ASSERT_EQ(raw.width, 320u);
  ASSERT_EQ(raw.height, 200u);
  EXPECT_EQ(raw.colour_type, PNG_COLOR_TYPE_PALETTE);
  // 5:6 pixels: six per unit across for every five down.
  EXPECT_EQ(raw.ppu_x, 6u);
  EXPECT_EQ(raw.ppu_y, 5u);
  ASSERT_EQ(raw.palette.size(), 256u);
  const auto colours = render::palette_colours(pc.dac().registers());
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(raw.palette[i].red, colours[i].r);
    EXPECT_EQ(raw.palette[i].green, colours[i].g);
    EXPECT_EQ(raw.palette[i].blue, colours[i].b);
  }
  // The length comes from the file: one byte per pixel, 64,000 in all. Video memory may be longer.
  EXPECT_TRUE(std::equal(raw.pixels.begin(), raw.pixels.end(), vram.begin()));

  const Png scaled = read_png(files.scaled);
  ASSERT_EQ(scaled.width, 1600u);
  ASSERT_EQ(scaled.height, 1200u);
  EXPECT_EQ(scaled.colour_type, PNG_COLOR_TYPE_RGB);
  // Steps of 7 and 3 share no factor with the block's 3 rows and 5 columns, so the samples fall on
  // every position inside a block without visiting every pixel.
  for (int y = 0; y < 1200; y += 7) {
    for (int x = 0; x < 1600; x += 3) {
      // Each shown pixel covers 5 columns and 3 rows: target x = 6, y = 7 reads column 1 of row 2,
      // index 641.
      const auto c = colours[source.shown.pixels[static_cast<std::size_t>((y / 3) * 320 + x / 5)]];
      const auto* p = scaled.pixels.data() + (y * 1600 + x) * 3;
      ASSERT_EQ(p[0], c.r) << x << "," << y;
      ASSERT_EQ(p[1], c.g) << x << "," << y;
      ASSERT_EQ(p[2], c.b) << x << "," << y;
    }
  }
}

TEST(ScaleNearest, EachTargetPixelTakesTheSourcePixelUnderItsCentre) {
  // From 3 columns to 4, the target centres lie at 0.375, 1.125, 1.875 and 2.625, so they take
  // columns 0, 1, 1 and 2.
  render::IndexedScreen s{3, 2, {1, 2, 3, 4, 5, 6}};
  EXPECT_EQ(scale_nearest(s, 6, 2).pixels,
            (std::vector<std::uint8_t>{1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6}));
  // One row from two: the centre of the target row lies on the boundary, taken as row 1.
  EXPECT_EQ(scale_nearest(s, 4, 1).pixels, (std::vector<std::uint8_t>{4, 5, 5, 6}));
}

}  // namespace
}  // namespace vgaintro::host
