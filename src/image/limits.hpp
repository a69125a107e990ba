// The limits that a well-formed intro keeps, checked on the image itself: table sizes, the
// message's passes, glyph rectangles, path points, the transition steps and the start values
// every run relies on. inspect lists them; build refuses an image that breaks one.
#pragma once

#include <array>
#include <bitset>
#include <string>
#include <vector>

#include "image/intro_image.hpp"

namespace vgaintro::image {

// One step of a pass through the message: a glyph or a command with its operands.
struct MessageItem {
  enum class Kind { glyph, faster, slower, cycle, restore, drop, copy, restart };
  Kind kind;
  int index;  // where in scroll_text it stands
  int code;   // the byte: the glyph code, or the command code
  // cycle: first, end, delay; copy: first, end, to; -1 for an operand past the text's end
  std::array<int, 3> operands;
};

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
  std::vector<MessageItem> items;
};

// One pass through the text from index 0 as the fetch reads it, operands included, with the
// message spelled in the markup.
TextWalk walk_text(const IntroImage& image);

// One line for each limit the data breaks; empty for a well-formed intro.
std::vector<std::string> broken_limits(const IntroImage& image);

}  // namespace vgaintro::image
