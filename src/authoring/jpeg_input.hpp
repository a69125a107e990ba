// Reading JPEG pictures (through libjpeg-turbo) as RGBA.
#pragma once

#include <cstdint>
#include <span>

#include "authoring/decoded_picture.hpp"

namespace vgaintro::authoring {

bool looks_like_jpeg(std::span<const std::uint8_t> bytes);

// Decodes JPEG bytes; dimensions outside `bounds` are refused from the header. Throws
// PictureInputError with the library's reason.
DecodedPicture decode_jpeg(std::span<const std::uint8_t> bytes, const PictureBounds& bounds,
                           const PictureProgress& progress = {});

}  // namespace vgaintro::authoring
