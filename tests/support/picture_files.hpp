// Picture files of the formats a project's picture may take, made for tests: JPEG and GIF
// through the libraries vgaintro reads them with, BMP written byte by byte.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace vgaintro::testing {

// A 320 x 200 indexed PNG of one colour index throughout, its palette all black: the plainest
// picture a project can name.
void write_flat_picture(const std::filesystem::path& file, std::uint8_t colour);

// Width and height from a PNG's header chunk (the file's first 24 bytes, unchecked).
std::pair<unsigned, unsigned> png_size(std::string_view png);

// An RGB PNG stored in the seven passes of Adam7 interlacing (the order of a picture that shows
// coarse first while it loads).
std::vector<std::uint8_t> encode_interlaced_png(int width, int height,
                                                std::span<const std::uint8_t> rgb);

// Baseline JPEG of RGB pixels at the quality given (100: nearly exact, 4:4:4).
std::vector<std::uint8_t> encode_jpeg(int width, int height, std::span<const std::uint8_t> rgb,
                                      int quality = 100);
// One-image GIF; `interlaced` stores its rows in the four passes.
std::vector<std::uint8_t> encode_gif(int width, int height, std::span<const std::uint8_t> indices,
                                     std::span<const std::array<std::uint8_t, 3>> palette,
                                     bool interlaced = false);

struct BmpLayout {
  int bits = 24;            // 1, 4, 8 (with the palette), 16, 24 or 32
  bool top_down = false;    // a negative height: rows stored from the top
  bool bit_fields = false;  // 16 and 32 bits: masks after the header (R, G, B as given)
  std::array<std::uint32_t, 3> masks = {0xFF0000, 0xFF00, 0xFF};
};
// A BMP of one value per pixel: a palette index (up to 8 bits), or 0xRRGGBB packed by the
// layout's masks (16 bits: 5-5-5 unless bit fields are given).
std::vector<std::uint8_t> encode_bmp(int width, int height, std::span<const std::uint32_t> pixels,
                                     std::span<const std::array<std::uint8_t, 3>> palette,
                                     const BmpLayout& layout);

}  // namespace vgaintro::testing
