/*
 * Turns PNG bytes in memory into a picture through libpng's callbacks. decode_png checks the
 * signature, reads the header, applies the bounds, chooses the transformations and has libpng
 * write the rows straight into the picture's own buffer. The callbacks share one MemoryReader:
 * read_from_memory moves its position on, row_read counts rows in it. A libpng error arrives as a
 * PngInputError, which decode_png catches to destroy the read structs before throwing it on.
 */
#include "authoring/png_input.hpp"

#include <png.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace vgaintro::authoring {

namespace {

struct MemoryReader {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
  const PictureProgress* progress = nullptr;
  double height = 1;
  // Of an interlaced file's 7 passes over the picture: the pixels each holds, and those of the
  // passes before it, in shares of the whole (a later pass holds more: the last, half).
  std::array<double, 7> pass_share{1};
  // The defaults suit a file that is not interlaced: pass 0 is the whole picture, with nothing
  // before it.
  std::array<double, 7> before_pass{0};
  int row_step = 0;
};

// Every kRowsPerReport rows, the decoding's progress: rows are cheap, the report is not free.
constexpr int kRowsPerReport = 64;

void row_read(png_structp png, png_uint_32 row, int pass) {
  auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
  if (reader->progress == nullptr || ++reader->row_step % kRowsPerReport != 0) return;
  // libpng gives the pass it is in (a non-interlaced file has one) and how far down the picture
  // that pass has got.
  if (pass < 0 || pass >= 7) return;
  const auto p = static_cast<std::size_t>(pass);
  // Halfway down the last pass of an 800 x 800 interlaced picture: 0.5 before it + 0.5 * (400 /
  // 800) = 0.75.
  const double done = reader->before_pass[p] + reader->pass_share[p] * (row / reader->height);
  (*reader->progress)(std::min(1.0, done));
}

void read_from_memory(png_structp png, png_bytep out, png_size_t length) {
  auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
  // `at` never passes the size, so the subtraction cannot wrap, as adding a huge length to `at`
  // could.
  if (length > reader->bytes.size() - reader->at) png_error(png, "the file ends too soon");
  std::memcpy(out, reader->bytes.data() + reader->at, length);
  reader->at += length;
}

// libpng's error handler must not return; the throw leaves the library call at once.
[[noreturn]] void fail(png_structp, png_const_charp message) { throw PngInputError(message); }
void ignore_warning(png_structp, png_const_charp) {}

}  // namespace

bool looks_like_png(std::span<const std::uint8_t> bytes) {
  // The size is tested first, as png_sig_cmp is told to compare 8 bytes.
  return bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0;
}

PngPicture decode_png(std::span<const std::uint8_t> bytes, int max_width, int max_height) {
  // Multiplied as long long, since two large int sides could overflow int.
  return decode_png(
      bytes, PictureBounds{max_width, max_height, static_cast<long long>(max_width) * max_height});
}

PngPicture decode_png(std::span<const std::uint8_t> bytes, const PictureBounds& bounds,
                      const PictureProgress& progress) {
  if (!looks_like_png(bytes)) throw PngInputError("not a PNG file");
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, fail, ignore_warning);
  png_infop info = png_create_info_struct(png);
  MemoryReader reader{bytes};
  if (progress) reader.progress = &progress;
  PngPicture out;
  try {
    png_set_read_fn(png, &reader, read_from_memory);
    // The header alone is read before the bounds are checked, with a message that names them.
    png_read_info(png, info);
    out.width = static_cast<int>(png_get_image_width(png, info));
    out.height = static_cast<int>(png_get_image_height(png, info));
    check_picture_bounds(out.width, out.height, bounds);
    const int colour_type = png_get_color_type(png, info);
    png_set_strip_16(png);
    // Indices of 1, 2 or 4 bits become a byte each, which the row size check below counts on.
    png_set_packing(png);
    out.indexed = colour_type == PNG_COLOR_TYPE_PALETTE;
    if (out.indexed) {
      png_colorp colours = nullptr;
      int count = 0;
      png_get_PLTE(png, info, &colours, &count);
      for (int i = 0; i < count && i < 256; ++i) {
        out.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
      }
    } else {
      png_set_gray_to_rgb(png);
      png_set_tRNS_to_alpha(png);
      // Pixels without alpha get an opaque one; where the file or its tRNS chunk gave alpha,
      // nothing is added. Either way a pixel ends as 4 bytes.
      png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    const int passes = png_set_interlace_handling(png);
    reader.height = out.height;
    if (passes > 1) {
      const double pixels = static_cast<double>(out.width) * out.height;
      double before = 0;
      for (int p = 0; p < 7; ++p) {
        const auto i = static_cast<std::size_t>(p);
        const auto w = static_cast<png_uint_32>(out.width),
                   h = static_cast<png_uint_32>(out.height);
        // In an 8 x 8 picture the passes hold 1, 1, 2, 4, 8, 16 and 32 of the 64 pixels.
        reader.pass_share[i] =
            static_cast<double>(PNG_PASS_COLS(w, p)) * PNG_PASS_ROWS(h, p) / pixels;
        reader.before_pass[i] = before;
        before += reader.pass_share[i];
      }
    }
    png_set_read_status_fn(png, row_read);
    // Brings the row size up to date with the transformations, so it must follow them and precede
    // png_get_rowbytes.
    png_read_update_info(png, info);
    const std::size_t row_bytes = png_get_rowbytes(png, info);
    const std::size_t expected = static_cast<std::size_t>(out.width) * (out.indexed ? 1u : 4u);
    if (row_bytes != expected) png_error(png, "unsupported pixel format");
    std::vector<std::uint8_t>& pixels = out.indexed ? out.indices : out.rgba;
    // Sized before the row pointers are taken: growing it later could move the pixels from under
    // them.
    pixels.resize(row_bytes * static_cast<std::size_t>(out.height));
    std::vector<png_bytep> rows(static_cast<std::size_t>(out.height));
    for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = pixels.data() + y * row_bytes;
    png_read_image(png, rows.data());
    // Reads on to the closing chunk, so a file cut off after its last row is still refused.
    png_read_end(png, nullptr);
  } catch (const PngInputError&) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return out;
}

}  // namespace vgaintro::authoring
