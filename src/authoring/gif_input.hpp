// Reading GIF pictures (through giflib): the first image of the file, indexed with its palette.
#pragma once

#include <cstdint>
#include <span>

#include "authoring/decoded_picture.hpp"

namespace vgaintro::authoring {

bool looks_like_gif(std::span<const std::uint8_t> bytes);

// Decodes the first image of GIF bytes on the file's logical screen (pixels the image leaves
// uncovered take the background colour). Dimensions outside `bounds` are refused from the
// header. Throws PictureInputError with the library's reason.
DecodedPicture decode_gif(std::span<const std::uint8_t> bytes, const PictureBounds& bounds);

}  // namespace vgaintro::authoring
