// A picture file as decoded, before it is made into the screen's 320 x 200 colour indices: either
// indexed (one palette index a pixel) or RGBA. Every decoder of a picture format fills one.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

namespace vgaintro::authoring {

// A file that is not a picture of a format vgaintro reads, or is damaged; what() says why.
class PictureInputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct DecodedPicture {
  int width = 0;
  int height = 0;
  bool indexed = false;
  // Indexed: one index per pixel and up to 256 palette entries (8-bit r, g, b each).
  std::vector<std::uint8_t> indices;
  std::vector<std::array<std::uint8_t, 3>> palette;
  // Not indexed: r, g, b, a per pixel.
  std::vector<std::uint8_t> rgba;
};

// Told how much of a slow step (a large picture's decoding or scaling) is done, 0 to 1, as it
// goes; it must not throw.
using PictureProgress = std::function<void(double done)>;

// The largest picture a decoder takes: refused from its header, before any pixel is decoded, so
// that a file that claims absurd dimensions never makes vgaintro allocate for them.
struct PictureBounds {
  int max_width = 0;
  int max_height = 0;
  long long max_pixels = 0;
};

// Throws PictureInputError naming the dimensions and the bound when they break it.
void check_picture_bounds(long long width, long long height, const PictureBounds& bounds);

// The picture as RGBA whatever it holds (an indexed pixel past the palette is black).
std::vector<std::uint8_t> rgba_pixels(const DecodedPicture& picture);

}  // namespace vgaintro::authoring
