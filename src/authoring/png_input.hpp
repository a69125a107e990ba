// Reading a project's PNG files: indexed pictures with their palette, or anything else as RGBA.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace vgaintro::authoring {

class PngInputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct PngPicture {
  int width = 0;
  int height = 0;
  bool indexed = false;
  // Indexed: one index per pixel and up to 256 palette entries (8-bit r, g, b each).
  std::vector<std::uint8_t> indices;
  std::vector<std::array<std::uint8_t, 3>> palette;
  // Not indexed: r, g, b, a per pixel.
  std::vector<std::uint8_t> rgba;
};

// Decodes PNG bytes; pictures larger than `max_width` x `max_height` are refused before their
// rows are read. Throws PngInputError with libpng's reason.
PngPicture decode_png(std::span<const std::uint8_t> bytes, int max_width, int max_height);

}  // namespace vgaintro::authoring
