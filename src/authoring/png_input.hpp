// Reading a project's PNG files: indexed pictures with their palette, or anything else as RGBA.
#pragma once

#include <cstdint>
#include <span>

#include "authoring/decoded_picture.hpp"

namespace vgaintro::authoring {

// The PNG reader's picture and error are those of every picture format.
using PngInputError = PictureInputError;
using PngPicture = DecodedPicture;

// Decodes PNG bytes; pictures larger than `max_width` x `max_height` are refused before their
// rows are read. Throws PngInputError with libpng's reason.
PngPicture decode_png(std::span<const std::uint8_t> bytes, int max_width, int max_height);
// The same within `bounds` (their pixel count as well), telling `progress` row by row.
PngPicture decode_png(std::span<const std::uint8_t> bytes, const PictureBounds& bounds,
                      const PictureProgress& progress = {});

// True when the bytes begin as a PNG file does.
bool looks_like_png(std::span<const std::uint8_t> bytes);

}  // namespace vgaintro::authoring
