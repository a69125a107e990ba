/*
 * Checks that pictures encoded to PNG decode to the same pixels, and that failures surface as
 * PngError. Decoding goes through libpng's own simplified reader, so the encoder is judged by an
 * independent path. The error tests cover sizes libpng refuses, a pixel buffer of the wrong
 * length, a full device and a refused picture aimed at an existing file.
 */
#include "render/png_writer.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <array>

#include "device_node.hpp"
#include "shell_commands.hpp"
#include "temp_dir.hpp"

namespace vgaintro::render {
namespace {

TEST(PngWriter, EncodesAPictureThatStartsWithThePngSignature) {
  const std::vector<std::uint8_t> rgb(4 * 2 * 3, 0x80);
  const auto png = encode_rgb_png(4, 2, rgb);
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(std::vector<std::uint8_t>(png.begin(), png.begin() + 8),
            (std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
}

// Returns an empty vector when libpng cannot read the file, which fails a comparison with real
// pixels.
std::vector<std::uint8_t> decoded_rgb(const std::vector<std::uint8_t>& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, file.data(), file.size()) == 0) return {};
  // The format must be set before PNG_IMAGE_SIZE, which works out the buffer size from it.
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) return {};
  return rgb;
}

TEST(PngWriter, EveryRowFilterGivesBackThePixels) {
  // Rows that repeat (a frame scaled up) and rows that do not, with every byte value.
  const int width = 37;
  const int height = 24;
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width * height * 3));
  for (std::size_t i = 0; i < rgb.size(); ++i) {
    const std::size_t row = i / (width * 3);
    // A row is 111 bytes. Rows 0 to 11 come in identical groups of three, each group 77 higher
    // than the last; from row 12 on, the step of 7 is odd and so passes through all 256 byte
    // values.
    rgb[i] = static_cast<std::uint8_t>(row < 12 ? (row / 3) * 77 + i % (width * 3) : i * 7);
  }
  for (const RowFilter filter : {RowFilter::adaptive, RowFilter::up}) {
    EXPECT_EQ(decoded_rgb(encode_rgb_png(width, height, rgb, filter)), rgb);
  }
}

// libpng refuses these inside its own C frames; the error comes back as PngError, not as an
// exception thrown through them (which ends the process).
TEST(PngWriter, ReportsWhatLibpngRefusesAsAnError) {
  const std::size_t too_wide = 1'000'001;  // above libpng's default width limit
  // The buffer has the right length for the width, so the size limit is what gets refused, not a
  // mismatch.
  const std::vector<std::uint8_t> row(too_wide * 3, 0);
  EXPECT_THROW(encode_rgb_png(static_cast<int>(too_wide), 1, row), PngError);
  std::array<Rgb, 256> palette{};
  const std::vector<std::uint8_t> column(too_wide, 0);
  EXPECT_THROW(encode_indexed_png(1, static_cast<int>(too_wide), column, palette), PngError);
  // A 2 by 2 picture needs 12 bytes; 5 are too few.
  EXPECT_THROW(encode_rgb_png(2, 2, std::vector<std::uint8_t>(5)), PngError);
}

TEST(PngWriter, AFileThatCannotBeWrittenIsNamedAndAnOldOneKept) {
  const std::vector<std::uint8_t> rgb(3, 0);
  testing::TempDir dir;
  const auto full = testing::make_device_node(dir.path(), "full", testing::MemoryDevice::full);
  if (!full.path) GTEST_SKIP() << full.why_not;
  try {
    write_rgb_png(*full.path, 1, 1, rgb);
    ADD_FAILURE() << "no error";
  } catch (const PngError& e) {
    EXPECT_NE(std::string(e.what()).find("'" + full.path->string() +
                                         "' cannot be written: No space left"),
              std::string::npos)
        << e.what();
  }
  const auto old = dir.write("old.png", "old");
  // The refused picture must not truncate or replace the file already there.
  EXPECT_THROW(write_rgb_png(old, 0, 0, {}), PngError);
  EXPECT_EQ(testing::file_contents(old), "old");
}

}  // namespace
}  // namespace vgaintro::render
