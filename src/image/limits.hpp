// The limits that a well-formed intro keeps, checked on the image itself: table sizes, the
// message's passes, glyph rectangles, path points, the transition steps and the start values
// every run relies on. inspect lists them; build refuses an image that breaks one.
#pragma once

#include <bitset>
#include <string>
#include <vector>

#include "image/intro_image.hpp"

namespace vgaintro::image {

struct TextWalk {
  std::string decoded;
  bool reaches_restart = false;
  int glyphs = 0;
  std::bitset<256> glyph_codes;  // the codes the pass draws
  int max_slots = 0;
  int min_slots = 0;
  int end_slots = 0;
  int min_speed = 0;
  int max_speed = 0;
  int end_speed = 0;
  std::vector<std::string> problems;
};

// One pass through the text from index 0 as the fetch reads it, operands included, with the
// message spelled in the markup.
TextWalk walk_text(const IntroImage& image);

// One line for each limit the data breaks; empty for a well-formed intro.
std::vector<std::string> limit_problems(const IntroImage& image);

}  // namespace vgaintro::image
