// One pass through scroll_text as the text fetch reads it: every glyph and command with its
// place and operands, from index 0 up to the first restart the fetch meets.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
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
  std::string decoded;  // the pass in the message markup
  bool reaches_restart = false;
  std::vector<MessageItem> items;
};

// One pass through the text from index 0 as the fetch reads it, operands included, with the
// message spelled in the markup.
TextWalk walk_text(const IntroImage& image);

// Where the first pass through `text` ends: the index of the first restart the fetch reads as
// a command (not as an operand); nullopt when the text has none.
std::optional<std::size_t> pass_end(std::span<const std::uint8_t> text);

}  // namespace vgaintro::image
