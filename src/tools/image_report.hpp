// A readable report of an intro image: its settings by name, the message with its commands
// spelled out, and every place where the data leaves the limits a well-formed intro keeps.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "image/intro_image.hpp"
#include "image/limits.hpp"

namespace vgaintro::tools {

using image::MessageItem;

// The items of one pass from index 0: up to {RESTART}, or to the end of the text.
std::vector<MessageItem> message_items(const image::IntroImage& image);
bool message_reaches_restart(const image::IntroImage& image);

// The message as text: glyph codes as characters, commands in braces, e.g. "HELLO{FASTER}".
std::string decode_message(const image::IntroImage& image);

// One line for each limit the data breaks; empty for a well-formed intro.
std::vector<std::string> limit_problems(const image::IntroImage& image);

std::string image_report(const image::IntroImage& image);

}  // namespace vgaintro::tools
