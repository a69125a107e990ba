// The limits that a well-formed intro keeps, checked on the image itself: table sizes, the
// message's passes, glyph rectangles, the path and every pixel of the band, the tile codes, the
// transition steps and the start values every run relies on. These are the only rules: inspect
// lists the problems, and the project builder maps each to the place in the project that caused it.
#pragma once

#include <string>
#include <vector>

#include "image/intro_image.hpp"
#include "image/text_walk.hpp"

namespace vgaintro::image {

// What a problem is about, so that a caller can find where the data came from.
enum class LimitSubject {
  glyph_height,
  glyph_width,
  path_width,
  strip,         // (path_width + glyph_width) x glyph_height against scroll_buffer
  scroll_speed,  // the stored value
  end_screen_length,
  rise_step,
  drop_step,
  message,       // a command of the message, at text_index
  pass,          // the pass through scroll_text as a whole, ending at text_index
  glyph,         // a glyph rectangle the message draws, first drawn at text_index
  path_point,    // column_offset entry `column`
  band,          // pixels of the band that leave the screen
  reveal_order,  // a tile code of the order that names no tile, entry `column` the first
  erase_order,
  start_value,  // a state field that does not start as stored
};

struct LimitProblem {
  LimitSubject subject;
  std::string text;     // what is wrong, in words (without the place)
  int text_index = -1;  // message and glyph: the scroll_text index it shows at
  int column = -1;      // path_point and band: the first path column at fault; the orders: entry
};

// Every limit the data breaks, in a fixed order; empty for a well-formed intro.
std::vector<LimitProblem> check_limits(const IntroImage& image);

// The problems as inspect lists them, each with its place in the image.
std::vector<std::string> broken_limits(const IntroImage& image);

// The transition steps that end, shared with everything that explains them.
bool rise_step_ends(int step);
bool drop_step_ends(int step);

}  // namespace vgaintro::image
