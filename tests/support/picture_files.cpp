/*
 * Encodes small pictures in memory for tests, and reads the size back from a PNG. The PNG and GIF
 * encoders hand their library a callback that appends to the result vector, JPEG uses the
 * library's own growing buffer, and BMP is laid out byte by byte with little-endian helpers.
 * Callers pass tightly packed pixels, top row first, and must supply width times height of them,
 * as the encoders do not check the length.
 */
#include "picture_files.hpp"

#include <gif_lib.h>
#include <png.h>

#include <bit>
#include <cstdio>
#include <stdexcept>
// clang-format off
#include <jpeglib.h>
// clang-format on

#include "render/png_writer.hpp"

namespace vgaintro::testing {

void write_flat_picture(const std::filesystem::path& file, std::uint8_t colour) {
  const std::vector<std::uint8_t> pixels(320 * 200, colour);
  render::write_indexed_png(file, 320, 200, pixels, std::array<render::Rgb, 256>{});
}

namespace {

extern "C" void append_png_bytes(png_structp png, png_bytep bytes, png_size_t length) {
  // The pointer is the `out` that encode_interlaced_png registers with png_set_write_fn.
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), bytes, bytes + length);
}

extern "C" void no_flush(png_structp) {}

}  // namespace

std::vector<std::uint8_t> encode_interlaced_png(int width, int height,
                                                std::span<const std::uint8_t> rgb) {
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back here, where setjmp then returns non-zero; the structs
  // are freed before the exception leaves.
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("the test's PNG cannot be written");
  }
  png_set_write_fn(png, &out, append_png_bytes, no_flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // libpng makes the seven passes itself, which needs all the rows at hand, so it gets a table of
  // pointers into the caller's pixels.
  std::vector<png_bytep> rows(static_cast<std::size_t>(height));
  for (std::size_t y = 0; y < rows.size(); ++y) {
    rows[y] = const_cast<png_bytep>(rgb.data() + y * static_cast<std::size_t>(width) * 3);
  }
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::vector<std::uint8_t> encode_jpeg(int width, int height, std::span<const std::uint8_t> rgb,
                                      int quality) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  // A null buffer makes jpeg_mem_dest allocate one with malloc. Pointer and size are final after
  // jpeg_finish_compress, and freeing the buffer is left to the caller.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  // The defaults store colour at half resolution both ways; factors of 1 keep it full. This has to
  // follow jpeg_set_defaults, which would overwrite it, and precede jpeg_start_compress.
  for (int c = 0; c < 3; ++c) {
    info.comp_info[c].h_samp_factor = 1;
    info.comp_info[c].v_samp_factor = 1;
  }
  jpeg_start_compress(&info, TRUE);
  // jpeg_write_scanlines advances next_scanline, which is what ends the loop.
  while (info.next_scanline < info.image_height) {
    auto* row =
        const_cast<JSAMPLE*>(rgb.data() + info.next_scanline * static_cast<std::size_t>(width) * 3);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  std::vector<std::uint8_t> out(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return out;
}

namespace {

extern "C" int append_to_vector(GifFileType* gif, const GifByteType* bytes, int length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
  out->insert(out->end(), bytes, bytes + length);
  // giflib takes a count other than `length` as a failed write.
  return length;
}

// Low byte first: 0x1234 is stored as 34 12.
void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

}  // namespace

std::vector<std::uint8_t> encode_gif(int width, int height, std::span<const std::uint8_t> indices,
                                     std::span<const std::array<std::uint8_t, 3>> palette,
                                     bool interlaced) {
  std::vector<std::uint8_t> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, append_to_vector, &error);
  if (gif == nullptr) throw std::runtime_error("EGifOpen failed");
  // A GIF colour table has a power of two of entries, at least 2: 5 colours get a table of 8, and
  // 1 colour a table of 2.
  const int size = static_cast<int>(std::bit_ceil(std::max<std::size_t>(palette.size(), 2)));
  ColorMapObject* map = GifMakeMapObject(size, nullptr);
  for (std::size_t i = 0; i < palette.size(); ++i) {
    map->Colors[i] = {palette[i][0], palette[i][1], palette[i][2]};
  }
  // Has to come before the screen descriptor, since the signature with the version is written
  // along with it.
  EGifSetGifVersion(gif, true);
  if (EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_ERROR ||
      EGifPutImageDesc(gif, 0, 0, width, height, interlaced, nullptr) == GIF_ERROR) {
    throw std::runtime_error("EGifPut failed");
  }
  const auto put_row = [&](int y) {
    std::vector<GifPixelType> row(indices.begin() + y * width, indices.begin() + (y + 1) * width);
    if (EGifPutLine(gif, row.data(), width) == GIF_ERROR) throw std::runtime_error("EGifPutLine");
  };
  if (interlaced) {
    // giflib stores lines in the order they are given, so the interlacing is done here. For a
    // height of 10 the passes hold rows 0 8, then 4, then 2 6, then 1 3 5 7 9.
    constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
      for (int y = kStart[pass]; y < height; y += kStep[pass]) put_row(y);
    }
  } else {
    for (int y = 0; y < height; ++y) put_row(y);
  }
  GifFreeMapObject(map);
  // Closing writes the trailer byte, so `out` is complete only after this.
  EGifCloseFile(gif, &error);
  return out;
}

std::vector<std::uint8_t> encode_bmp(int width, int height, std::span<const std::uint32_t> pixels,
                                     std::span<const std::array<std::uint8_t, 3>> palette,
                                     const BmpLayout& layout) {
  const int bits = layout.bits;
  // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, which gives 151 / 32
  // = 4 words, or 16 bytes with one of padding.
  const std::size_t row_bytes = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
  const bool indexed = bits <= 8;
  const std::size_t masks = layout.bit_fields ? 12 : 0;
  const std::size_t colours = indexed ? palette.size() * 4 : 0;
  // File header, info header, masks and palette precede the pixels: with 256 colours that is 14 +
  // 40 + 1024 = 1078. The writes below must add up to this offset.
  const std::size_t pixel_offset = 14 + 40 + masks + colours;
  std::vector<std::uint8_t> out = {'B', 'M'};
  put32(out, static_cast<std::uint32_t>(pixel_offset + row_bytes * height));
  put32(out, 0);
  put32(out, static_cast<std::uint32_t>(pixel_offset));
  put32(out, 40);
  put32(out, static_cast<std::uint32_t>(width));
  put32(out, static_cast<std::uint32_t>(layout.top_down ? -height : height));
  put16(out, 1);
  put16(out, static_cast<std::uint32_t>(bits));
  // Compression 3 says that masks follow the header; 0 is plain uncompressed data.
  put32(out, layout.bit_fields ? 3 : 0);
  put32(out, static_cast<std::uint32_t>(row_bytes * height));
  put32(out, 2835);
  put32(out, 2835);
  put32(out, indexed ? static_cast<std::uint32_t>(palette.size()) : 0);
  put32(out, 0);
  if (layout.bit_fields) {
    for (std::uint32_t m : layout.masks) put32(out, m);
  }
  for (std::size_t i = 0; indexed && i < palette.size(); ++i) {
    // Palette entries are stored blue, green, red and a zero byte.
    out.insert(out.end(), {palette[i][2], palette[i][1], palette[i][0], 0});
  }
  // 0xRRGGBB packed into the masks' bits, each channel scaled to its width.
  const auto pack = [&](std::uint32_t rgb) {
    std::array<std::uint32_t, 3> m = layout.masks;
    if (bits == 16 && !layout.bit_fields) m = {0x7C00, 0x3E0, 0x1F};
    std::uint32_t v = 0;
    for (int c = 0; c < 3; ++c) {
      const std::uint32_t value = rgb >> (16 - 8 * c) & 0xFF;
      // A mask must be one unbroken run of bits and not zero; `top` is then the channel's largest
      // value.
      const int shift = std::countr_zero(m[c]);
      const std::uint32_t top = m[c] >> shift;
      // Adding 127 rounds to the nearest step. For 128 under mask 0x7C00, top is 31 and shift 10:
      // (3968 + 127) / 255 = 16, stored as 0x4000.
      v |= (value * top + 127) / 255 << shift;
    }
    return v;
  };
  for (int r = 0; r < height; ++r) {
    // Without top_down the file starts with the picture's bottom row.
    const int y = layout.top_down ? r : height - 1 - r;
    std::vector<std::uint8_t> row(row_bytes, 0);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = pixels[static_cast<std::size_t>(y * width + x)];
      if (indexed) {
        const std::size_t bit = static_cast<std::size_t>(x) * bits;
        // The leftmost pixel takes the highest bits: at 4 bits, x = 0 is shifted by 4 and x = 1 by
        // 0. An index too large for `bits` would spill into its neighbour.
        row[bit / 8] |= static_cast<std::uint8_t>(p << (8 - bits - bit % 8));
      } else {
        const std::uint32_t v = pack(p);
        for (int b = 0; b < bits / 8; ++b)
          row[static_cast<std::size_t>(x * bits / 8 + b)] = static_cast<std::uint8_t>(v >> (8 * b));
      }
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

std::pair<unsigned, unsigned> png_size(std::string_view png) {
  const auto be32 = [&](std::size_t at) {
    // Through unsigned char first, as a plain char of 0x80 or more may be negative and would set
    // all the bits above it.
    return static_cast<unsigned>(static_cast<unsigned char>(png[at])) << 24 |
           static_cast<unsigned>(static_cast<unsigned char>(png[at + 1])) << 16 |
           static_cast<unsigned>(static_cast<unsigned char>(png[at + 2])) << 8 |
           static_cast<unsigned>(static_cast<unsigned char>(png[at + 3]));
  };
  // Must come before the reads, which do not check their range. Width and height follow the 8-byte
  // signature and the chunk's 4-byte length and 4-byte type, hence offsets 16 and 20.
  if (png.size() < 24) return {0, 0};
  return {be32(16), be32(20)};
}

}  // namespace vgaintro::testing
