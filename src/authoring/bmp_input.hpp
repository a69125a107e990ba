// Reading BMP pictures: uncompressed 1, 4 and 8 bits a pixel (indexed, with their palette),
// 16, 24 and 32 bits (RGB, with bit fields where the file gives them).
#pragma once

#include <cstdint>
#include <span>

#include "authoring/decoded_picture.hpp"

namespace vgaintro::authoring {

bool looks_like_bmp(std::span<const std::uint8_t> bytes);

// Decodes BMP bytes; dimensions outside `bounds` are refused from the header, and every row is
// checked to lie inside the file before it is read. Throws PictureInputError naming the fault.
DecodedPicture decode_bmp(std::span<const std::uint8_t> bytes, const PictureBounds& bounds);

}  // namespace vgaintro::authoring
