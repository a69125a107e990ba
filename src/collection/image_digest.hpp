// The SHA-256 of an intro image's bytes (the raw image, whatever form it came in), as 64
// lowercase hex digits: the key of the collection's cache and the digest in a recording's
// metadata.
#pragma once

#include <string>

#include "image/intro_image.hpp"

namespace vgaintro::collection {

std::string image_sha256(const image::IntroImage& image);

}  // namespace vgaintro::collection
