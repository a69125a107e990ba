/*
 * Encodes 8-bit RGB or palette pictures to PNG bytes in memory; the write functions then pass the
 * finished bytes to the file layer, so a failed encoding leaves the disk untouched. Both encoders
 * describe their input as a Picture and go through encode_checked, which tests the sizes before
 * encode drives libpng. A libpng failure jumps back into encode with its text left in the Sink,
 * comes out as false and is thrown as PngError by encode_checked.
 */
#include "render/png_writer.hpp"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "io/atomic_file.hpp"

namespace vgaintro::render {

namespace {

// What the libpng callbacks share with the encoder; plain data, since libpng's error path
// leaves through longjmp.
struct Sink {
  std::vector<std::uint8_t>* out;
  char message[256];
};

extern "C" void on_png_error(png_structp png, png_const_charp message) {
  auto* sink = static_cast<Sink*>(png_get_error_ptr(png));
  // Copies at most 255 characters and relies on the Sink having been zeroed for the terminator.
  std::strncpy(sink->message, message != nullptr ? message : "libpng error",
               sizeof sink->message - 1);
  // libpng requires that its error handler does not return; this lands at the setjmp in encode.
  png_longjmp(png, 1);
}

// Replaces libpng's default handler, which would print warnings to standard error.
extern "C" void on_png_warning(png_structp, png_const_charp) {}

extern "C" void on_png_write(png_structp png, png_bytep data, png_size_t size) {
  auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
  // No C++ exception may cross libpng's frames: a failed allocation becomes a libpng error,
  // raised once the handler is left.
  bool stored = true;
  try {
    sink->out->insert(sink->out->end(), data, data + size);
  } catch (...) {
    stored = false;
  }
  if (!stored) png_error(png, "out of memory");
}

// Memory output has nothing to flush, but a null callback would select libpng's default, which
// treats the io pointer as a FILE.
extern "C" void on_png_flush(png_structp) {}

// Borrows its three pointers, which must stay valid until encode returns. Rows are stored top to
// bottom without padding.
struct Picture {
  int width;
  int height;
  int colour_type;
  int bytes_per_pixel;
  const std::uint8_t* pixels;
  const png_color* palette;  // for PNG_COLOR_TYPE_PALETTE
  const PixelAspect* aspect;
  RowFilter filter = RowFilter::adaptive;
};

// Encodes into sink.out; false with sink.message set when libpng fails. Nothing with a
// destructor lives in this frame, so the longjmp back to setjmp skips no clean-up.
bool encode(const Picture& picture, Sink& sink) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, on_png_error, on_png_warning);
  if (png == nullptr) {
    std::strncpy(sink.message, "libpng cannot start", sizeof sink.message - 1);
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    std::strncpy(sink.message, "libpng cannot start", sizeof sink.message - 1);
    return false;
  }
  // Armed once both structs exist, so the failure branch can free them together. Neither pointer
  // is reassigned before a possible jump, so both still hold defined values here.
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &sink, on_png_write, on_png_flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
               static_cast<png_uint_32>(picture.height), 8, picture.colour_type, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // The count is fixed, so a palette must have 256 entries. Palette and aspect have to be set
  // before png_write_info, which writes their chunks.
  if (picture.palette != nullptr) png_set_PLTE(png, info, picture.palette, 256);
  if (picture.aspect != nullptr) {
    png_set_pHYs(png, info, picture.aspect->x, picture.aspect->y, PNG_RESOLUTION_UNKNOWN);
  }
  if (picture.filter == RowFilter::up) png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_write_info(png, info);
  // Widened before multiplying, so large pictures do not overflow int. An RGB row of 720 pixels
  // takes 2160 bytes, and row 2 starts at byte 4320.
  const std::size_t row_bytes =
      static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.bytes_per_pixel);
  for (int y = 0; y < picture.height; ++y) {
    png_write_row(png, picture.pixels + static_cast<std::size_t>(y) * row_bytes);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

std::vector<std::uint8_t> encode_checked(const Picture& picture, std::size_t data_size) {
  // The sign tests come first because a negative size would turn into a huge one in the casts. A
  // 320 x 400 indexed picture needs exactly 128000 bytes, an RGB one 384000.
  if (picture.width <= 0 || picture.height <= 0 ||
      data_size != static_cast<std::size_t>(picture.width) *
                       static_cast<std::size_t>(picture.height) *
                       static_cast<std::size_t>(picture.bytes_per_pixel)) {
    throw PngError("picture data does not match its size");
  }
  std::vector<std::uint8_t> out;
  // The vector lives here, outside the frame that longjmp abandons, so it is destroyed normally on
  // failure. The empty braces zero the message buffer.
  Sink sink{&out, {}};
  if (!encode(picture, sink)) throw PngError(std::string("PNG encoding failed: ") + sink.message);
  return out;
}

void write_encoded(const std::filesystem::path& path, const std::vector<std::uint8_t>& png) {
  try {
    io::write_file(path, png);
  } catch (const io::WriteError& e) {
    throw PngError(e.what());
  }
}

}  // namespace

std::vector<std::uint8_t> encode_rgb_png(int width, int height, std::span<const std::uint8_t> rgb,
                                         RowFilter filter) {
  return encode_checked(
      Picture{width, height, PNG_COLOR_TYPE_RGB, 3, rgb.data(), nullptr, nullptr, filter},
      rgb.size());
}

std::vector<std::uint8_t> encode_indexed_png(int width, int height,
                                             std::span<const std::uint8_t> indices,
                                             std::span<const Rgb, 256> palette,
                                             std::optional<PixelAspect> aspect) {
  std::vector<png_color> colours(256);
  for (std::size_t i = 0; i < 256; ++i)
    colours[i] = png_color{palette[i].r, palette[i].g, palette[i].b};
  // The Picture points into colours and the by-value aspect, which both outlive this call.
  return encode_checked(Picture{width, height, PNG_COLOR_TYPE_PALETTE, 1, indices.data(),
                                colours.data(), aspect ? &*aspect : nullptr},
                        indices.size());
}

void write_rgb_png(const std::filesystem::path& path, int width, int height,
                   std::span<const std::uint8_t> rgb) {
  write_encoded(path, encode_rgb_png(width, height, rgb));
}

void write_indexed_png(const std::filesystem::path& path, int width, int height,
                       std::span<const std::uint8_t> indices, std::span<const Rgb, 256> palette,
                       std::optional<PixelAspect> aspect) {
  write_encoded(path, encode_indexed_png(width, height, indices, palette, aspect));
}

}  // namespace vgaintro::render
