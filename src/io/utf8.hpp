// Reading UTF-8 text one character at a time (message files, font character lists, closing
// screens written as text).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vgaintro::io {

enum class Utf8Fault { none, not_utf8, truncated };

struct Utf8Character {
  char32_t value = 0;
  std::size_t length = 0;  // bytes the character takes; 0 with a fault
  Utf8Fault fault = Utf8Fault::none;
};

// The character that starts at byte `at` of `text` (at < text.size()).
Utf8Character decode_utf8_at(std::string_view text, std::size_t at);

// The UTF-8 bytes of a character (U+FFFD for a value past U+10FFFF or a surrogate).
std::string encode_utf8(char32_t c);

}  // namespace vgaintro::io
