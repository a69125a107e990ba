// An intro's texts as readable Unicode, for listings and pages: its id text, its message (one
// pass, glyph codes through code page 437, commands left out) and its closing text screen.
#pragma once

#include <string>

#include "image/intro_image.hpp"

namespace vgaintro::collection {

// The id text up to its first zero byte, blanks at the end trimmed, as UTF-8.
std::string id_text_utf8(const image::IntroImage& image);

// One pass of the message from index 0 up to {RESTART}: its glyphs as UTF-8.
std::string message_utf8(const image::IntroImage& image);

// The 80x25 closing screen as the intro stores it, as UTF-8 lines (blanks at ends trimmed).
std::string closing_screen_utf8(const image::IntroImage& image);

}  // namespace vgaintro::collection
