// A picture file of a project in any format vgaintro reads: PNG, JPEG, GIF or BMP, told apart by
// their first bytes (not by the file's name).
#pragma once

#include <cstdint>
#include <span>

#include "authoring/decoded_picture.hpp"

namespace vgaintro::authoring {

// What a project's picture may be: a photograph from a camera fits, a picture that claims
// more pixels than that is refused before it is decoded.
inline constexpr PictureBounds kPictureBounds{16384, 16384, 40'000'000};

// Throws PictureInputError when the bytes are none of the formats, or the decoder's reason.
// PNG and JPEG files tell `progress` as they are decoded (the others are quick).
DecodedPicture decode_picture_file(std::span<const std::uint8_t> bytes,
                                   const PictureBounds& bounds = kPictureBounds,
                                   const PictureProgress& progress = {});

}  // namespace vgaintro::authoring
