// The metadata every recording and picture of an intro carries: its id text as title, this
// vgaintro's version, the image's SHA-256.
#pragma once

#include "image/intro_image.hpp"
#include "record/recording_metadata.hpp"

namespace vgaintro::app {

record::RecordingMetadata intro_metadata(const image::IntroImage& image);

}  // namespace vgaintro::app
