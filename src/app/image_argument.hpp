// The IMAGE argument of the commands: a file, "-" for standard input, a project folder (built in
// memory), or the built-in demo when none is given.
#pragma once

#include <optional>
#include <string>

#include "image/intro_image.hpp"

namespace vgaintro::app {

// The image to use, or nothing after a message on standard error naming the file and its fault.
std::optional<image::IntroImage> load_image_argument(const std::optional<std::string>& file);

// A folder, or a file named intro.toml: a project to build.
bool is_project_argument(const std::string& argument);

}  // namespace vgaintro::app
