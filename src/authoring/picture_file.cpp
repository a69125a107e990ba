/*
 * Hands a picture's bytes to the first decoder whose signature check accepts them; that decoder's
 * result or exception goes straight to the caller.
 */
#include "authoring/picture_file.hpp"

#include "authoring/bmp_input.hpp"
#include "authoring/gif_input.hpp"
#include "authoring/jpeg_input.hpp"
#include "authoring/png_input.hpp"

namespace vgaintro::authoring {

DecodedPicture decode_picture_file(std::span<const std::uint8_t> bytes, const PictureBounds& bounds,
                                   const PictureProgress& progress) {
  // The bounds are passed on unchecked: decode_png, for one, applies them once it has read the
  // header.
  if (looks_like_png(bytes)) return decode_png(bytes, bounds, progress);
  if (looks_like_jpeg(bytes)) return decode_jpeg(bytes, bounds, progress);
  if (looks_like_gif(bytes)) return decode_gif(bytes, bounds);
  if (looks_like_bmp(bytes)) return decode_bmp(bytes, bounds);
  throw PictureInputError("not a picture of a format vgaintro reads (PNG, JPEG, GIF or BMP)");
}

}  // namespace vgaintro::authoring
