// A readable report of an intro image: its settings by name, the message with its commands
// spelled out, and every place where the data leaves the limits a well-formed intro keeps.
#pragma once

#include <string>
#include <vector>

#include "image/intro_image.hpp"

namespace vgaintro::tools {

// The message as text: glyph codes as characters, commands in braces, e.g. "HELLO{FASTER}".
std::string decode_message(const image::IntroImage& image);

// One line for each limit the data breaks; empty for a well-formed intro.
std::vector<std::string> limit_problems(const image::IntroImage& image);

std::string image_report(const image::IntroImage& image);

}  // namespace vgaintro::tools
