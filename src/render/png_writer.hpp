// PNG files through libpng: RGB pictures and indexed pictures with their palette. libpng reports
// errors by longjmp from its C frames, so the encoder keeps to plain data there and turns a
// failure into PngError once it is back in C++.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

#include "render/colour.hpp"

namespace vgaintro::render {

class PngError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Physical pixel aspect for the pHYs chunk: pixels per unit along x and y.
struct PixelAspect {
  std::uint32_t x = 1;
  std::uint32_t y = 1;
};

// How rows are filtered before compression. `adaptive` is libpng's choice row by row; `up`
// (each byte less the one above) suits a frame scaled up, whose rows mostly repeat: the file is
// smaller and it takes a good third less time, with no per-row trial of every filter.
enum class RowFilter { adaptive, up };

// The PNG file's bytes; throws PngError when the data does not match the size.
std::vector<std::uint8_t> encode_rgb_png(int width, int height, std::span<const std::uint8_t> rgb,
                                         RowFilter filter = RowFilter::adaptive);
std::vector<std::uint8_t> encode_indexed_png(int width, int height,
                                             std::span<const std::uint8_t> indices,
                                             std::span<const Rgb, 256> palette,
                                             std::optional<PixelAspect> aspect = std::nullopt);

// Encoded as above and written whole or not at all (through io::write_file); throws PngError
// naming the file and the reason.
void write_rgb_png(const std::filesystem::path& path, int width, int height,
                   std::span<const std::uint8_t> rgb);

void write_indexed_png(const std::filesystem::path& path, int width, int height,
                       std::span<const std::uint8_t> indices, std::span<const Rgb, 256> palette,
                       std::optional<PixelAspect> aspect = std::nullopt);

}  // namespace vgaintro::render
