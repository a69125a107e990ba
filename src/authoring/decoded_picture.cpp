/*
 * Checks a picture's claimed dimensions and expands indexed pixels to RGBA.
 */
#include "authoring/decoded_picture.hpp"

#include <string>

namespace vgaintro::authoring {

void check_picture_bounds(long long width, long long height, const PictureBounds& bounds) {
  if (width < 1 || height < 1) {
    throw PictureInputError("the picture is " + std::to_string(width) + " x " +
                            std::to_string(height) + " pixels: it has no pixels");
  }
  // Both sides are compared with their int bounds before they are multiplied, so the product is
  // reached only for values whose product fits a long long.
  if (width > bounds.max_width || height > bounds.max_height ||
      width * height > bounds.max_pixels) {
    throw PictureInputError(
        "the picture is " + std::to_string(width) + " x " + std::to_string(height) +
        " pixels; vgaintro reads pictures up to " + std::to_string(bounds.max_width) + " x " +
        std::to_string(bounds.max_height) + " and " + std::to_string(bounds.max_pixels / 1000000) +
        " million pixels (make it smaller first)");
  }
}

std::vector<std::uint8_t> rgba_pixels(const DecodedPicture& picture) {
  if (!picture.indexed) return picture.rgba;
  std::vector<std::uint8_t> out;
  out.reserve(picture.indices.size() * 4);
  for (const std::uint8_t index : picture.indices) {
    // An index equal to or past the palette's size is never looked up; the value-initialised array
    // gives 0, 0, 0, and the pixel is opaque like the others.
    const std::array<std::uint8_t, 3> rgb =
        index < picture.palette.size() ? picture.palette[index] : std::array<std::uint8_t, 3>{};
    out.insert(out.end(), {rgb[0], rgb[1], rgb[2], 255});
  }
  return out;
}

}  // namespace vgaintro::authoring
