// A project's picture file from untrusted bytes: told apart by its first bytes, decoded within
// bounds (or refused with a reason), then fitted to the screen.
#include <cstdint>
#include <span>

#include "authoring/picture_file.hpp"
#include "authoring/picture_fit.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vgaintro::authoring;
  // Small bounds keep each run short; the decoders check them the same way at any size.
  constexpr PictureBounds kBounds{2048, 2048, 1'000'000};
  try {
    const DecodedPicture picture = decode_picture_file(std::span(data, size), kBounds);
    if (picture.width * picture.height <= 40'000) {
      (void)fit_to_screen(picture, size % 3 == 0   ? PictureFit::crop
                                   : size % 3 == 1 ? PictureFit::letterbox
                                                   : PictureFit::stretch);
    }
  } catch (const PictureInputError&) {
  }
  return 0;
}
