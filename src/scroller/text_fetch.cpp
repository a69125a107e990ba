#include "scroller/text_fetch.hpp"

#include <utility>

#include "image/fields.hpp"
#include "image/named_values.hpp"
#include "scroller/palette_commands.hpp"

namespace vgaintro::scroller {

TextFetch::TextFetch(image::IntroImage& image)
    : image_(image), text_(fields::scroll_text.span(std::as_const(image))) {}

std::uint8_t TextFetch::next() {
  auto pos = static_cast<std::uint16_t>(fields::text_pos.get(image_) + 1);
  if (pos >= text_.size()) pos = 0;
  fields::text_pos.set(image_, pos);
  ++bytes_read_;
  return text_[pos];
}

std::optional<std::uint8_t> fetch_glyph_code(Program& program) {
  auto& image = program.image;
  TextFetch fetch(image);
  // Operands count against the budget too: in a well-formed text the glyph comes at the latest
  // as the read that completes one whole pass through the text.
  while (fetch.bytes_read() < fields::scroll_text.size()) {
    const std::uint8_t b = fetch.next();
    switch (b) {
      case image::CMD_RESTART:
        fields::text_pos.set(image, 0xFFFF);
        break;
      // The speed keeps its 16-bit width: one step past either end wraps to the other.
      case image::CMD_FASTER:
        fields::scroll_speed.set(image,
                                 static_cast<std::int16_t>(fields::scroll_speed.get(image) + 1));
        break;
      case image::CMD_SLOWER:
        fields::scroll_speed.set(image,
                                 static_cast<std::int16_t>(fields::scroll_speed.get(image) - 1));
        break;
      case image::CMD_CYCLE_ADD:
        cycle_add(program, fetch);
        break;
      case image::CMD_CYCLE_RESTORE:
        cycle_restore(program);
        break;
      case image::CMD_CYCLE_DROP:
        cycle_drop(program);
        break;
      case image::CMD_PALETTE_COPY:
        palette_copy(program, fetch);
        break;
      default:
        return b;
    }
  }
  return std::nullopt;
}

}  // namespace vgaintro::scroller
