// The built-in demo intro: a complete intro image made by this program's own code.
#pragma once

#include "image/intro_image.hpp"

namespace vgaintro::demo {

// The same image on every call.
image::IntroImage make_demo_intro();

}  // namespace vgaintro::demo
