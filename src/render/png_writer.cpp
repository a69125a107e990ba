#include "render/png_writer.hpp"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace vgaintro::render {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f != nullptr) std::fclose(f);
  }
};

void fail(png_structp png, png_const_charp message) {
  (void)png;
  throw PngError(message);
}

void warn(png_structp, png_const_charp) {}

template <typename Setup>
void write_png(const std::filesystem::path& path, int width, int height,
               std::span<const std::uint8_t> data, int bytes_per_pixel, Setup setup) {
  if (data.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                         static_cast<std::size_t>(bytes_per_pixel)) {
    throw PngError("picture data does not match its size");
  }
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    throw PngError("'" + path.string() + "' cannot be written: " + std::strerror(errno));
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, fail, warn);
  png_infop info = png_create_info_struct(png);
  try {
    png_init_io(png, file.get());
    setup(png, info);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
      png_write_row(png, data.data() + static_cast<std::size_t>(y) *
                                           static_cast<std::size_t>(width * bytes_per_pixel));
    }
    png_write_end(png, nullptr);
  } catch (const PngError& e) {
    png_destroy_write_struct(&png, &info);
    throw PngError("'" + path.string() + "' cannot be written: " + e.what());
  }
  png_destroy_write_struct(&png, &info);
  if (std::fflush(file.get()) != 0) {
    throw PngError("'" + path.string() + "' cannot be written: " + std::strerror(errno));
  }
}

}  // namespace

void write_rgb_png(const std::filesystem::path& path, int width, int height,
                   std::span<const std::uint8_t> rgb) {
  write_png(path, width, height, rgb, 3, [&](png_structp png, png_infop info) {
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
  });
}

void write_indexed_png(const std::filesystem::path& path, int width, int height,
                       std::span<const std::uint8_t> indices, std::span<const Rgb, 256> palette,
                       std::optional<PixelAspect> aspect) {
  std::vector<png_color> colours(256);
  for (std::size_t i = 0; i < 256; ++i)
    colours[i] = png_color{palette[i].r, palette[i].g, palette[i].b};
  write_png(path, width, height, indices, 1, [&](png_structp png, png_infop info) {
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colours.data(), 256);
    if (aspect) png_set_pHYs(png, info, aspect->x, aspect->y, PNG_RESOLUTION_UNKNOWN);
  });
}

std::vector<std::uint8_t> encode_indexed_png(int width, int height,
                                             std::span<const std::uint8_t> indices,
                                             std::span<const Rgb, 256> palette,
                                             std::optional<PixelAspect> aspect) {
  if (indices.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    throw PngError("picture data does not match its size");
  }
  std::vector<png_color> colours(256);
  for (std::size_t i = 0; i < 256; ++i)
    colours[i] = png_color{palette[i].r, palette[i].g, palette[i].b};
  std::vector<std::uint8_t> bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, fail, warn);
  png_infop info = png_create_info_struct(png);
  try {
    png_set_write_fn(
        png, &bytes,
        [](png_structp p, png_bytep data, png_size_t size) {
          auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
          out->insert(out->end(), data, data + size);
        },
        [](png_structp) {});
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colours.data(), 256);
    if (aspect) png_set_pHYs(png, info, aspect->x, aspect->y, PNG_RESOLUTION_UNKNOWN);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
      png_write_row(png,
                    indices.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width));
    }
    png_write_end(png, nullptr);
  } catch (...) {
    png_destroy_write_struct(&png, &info);
    throw;
  }
  png_destroy_write_struct(&png, &info);
  return bytes;
}

}  // namespace vgaintro::render
