// A picture of any size made into the screen's 320 x 200 pixels. The screen is shown at 4:3,
// so its pixels are taller than wide (5:6): a picture of square pixels is resampled to keep its
// shape as seen, by one of three fits.
#pragma once

#include <optional>
#include <string_view>

#include "authoring/decoded_picture.hpp"

namespace vgaintro::authoring {

enum class PictureFit {
  crop,       // fills the screen; what lies outside 4:3 (centred) is cut off
  letterbox,  // all of the picture, centred, with black bars where its shape leaves room
  stretch,    // all of the picture over the whole screen, its shape changed to 4:3
};

std::optional<PictureFit> picture_fit_named(std::string_view name);

// The 320 x 200 RGBA picture that shows `picture` at 4:3. Resampled with a Lanczos filter
// (three lobes, widened to the reduction when shrinking) in linear light, so that fine detail
// neither aliases nor darkens; transparent pixels are taken over black. A large picture takes a
// while: `progress` is told as the rows are done, and the work is shared among `threads`
// threads (0: as many as the machine has, for a picture large enough to be worth it). The
// result is the same for any number of threads.
DecodedPicture fit_to_screen(const DecodedPicture& picture, PictureFit fit,
                             const PictureProgress& progress = {}, unsigned threads = 0);

}  // namespace vgaintro::authoring
