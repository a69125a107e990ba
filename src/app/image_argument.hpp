// The IMAGE argument of the commands: a file, or the built-in demo when none is given.
#pragma once

#include <optional>
#include <string>

#include "image/intro_image.hpp"

namespace vgaintro::app {

// The image to use, or nothing after one line on standard error naming the file and its fault.
std::optional<image::IntroImage> load_image_argument(const std::optional<std::string>& file);

}  // namespace vgaintro::app
