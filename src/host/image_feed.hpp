// Where a playing window gets the images that take the place of the one it plays (a project
// rebuilt while it plays): looked at between frames, never waited on.
#pragma once

#include <cstdint>
#include <optional>

#include "image/intro_image.hpp"

namespace vgaintro::host {

class ImageFeed {
 public:
  virtual ~ImageFeed() = default;
  // A new image when one has come whole and loaded; nothing otherwise. Does not wait and does
  // not throw: a message that is no image is reported and dropped here.
  virtual std::optional<image::IntroImage> take() = 0;
  // The image last taken now plays, from retrace `retrace` on.
  virtual void taken_up(std::uint64_t retrace) = 0;
};

}  // namespace vgaintro::host
