// The built-in demo intro, made entirely by the project's own code.
#pragma once

#include "image/intro_image.hpp"

namespace vgaintro::demo {

image::IntroImage make_demo_intro();

}  // namespace vgaintro::demo
