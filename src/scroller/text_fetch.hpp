// The text fetch: every byte of scroll_text, glyph code, command or operand, is read through it,
// and the fetch loop that carries out commands until it meets a glyph code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "image/intro_image.hpp"
#include "program/program.hpp"

namespace vgaintro::scroller {

class TextFetch {
 public:
  explicit TextFetch(image::IntroImage& image);

  // Steps text_pos on by one (0xFFFF steps to 0) and returns the byte there. A text that runs
  // off the end of scroll_text without a restart goes on at its first byte.
  std::uint8_t next();
  [[nodiscard]] std::size_t bytes_read() const { return bytes_read_; }

 private:
  image::IntroImage& image_;
  std::span<const std::uint8_t> text_;
  std::size_t bytes_read_ = 0;
};

// Reads on, carrying out every command met in text order, up to the next glyph code. A well
// formed text finds one within a whole text's length of reads; a text that does not (no glyph
// code in a pass, or no restart) gives up after that many and yields no glyph this frame.
std::optional<std::uint8_t> fetch_glyph_code(Program& program);

}  // namespace vgaintro::scroller
