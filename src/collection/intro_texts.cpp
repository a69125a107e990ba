/*
 * Reads three texts from an image and converts them to UTF-8, the first two glyph by glyph and the
 * closing screen through host::text_screen_utf8.
 */
#include "collection/intro_texts.hpp"

#include <algorithm>

#include "host/snapshot.hpp"
#include "image/fields.hpp"
#include "image/limits.hpp"
#include "render/cp437.hpp"

namespace vgaintro::collection {

std::string id_text_utf8(const image::IntroImage& image) {
  const auto bytes = fields::id_text.span(image);
  std::string text;
  for (const std::uint8_t b : bytes) {
    if (b == 0) break;
    render::append_utf8(text, render::cp437_to_unicode(b));
  }
  // For a text of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
  // text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string message_utf8(const image::IntroImage& image) {
  std::string text;
  for (const image::MessageItem& item : image::walk_text(image).items) {
    if (item.kind == image::MessageItem::Kind::glyph) {
      render::append_utf8(text, render::cp437_to_unicode(static_cast<std::uint8_t>(item.code)));
    }
  }
  return text;
}

std::string closing_screen_utf8(const image::IntroImage& image) {
  // Only the cells the presentation writes: end_screen_length bytes of the stored screen.
  const auto cells = fields::end_screen.span(image);
  const std::size_t length =
      std::min<std::size_t>(fields::end_screen_length.get(image), cells.size());
  // A text cell is a character byte and an attribute byte, so an odd length drops its last byte:
  // 161 becomes 160, or 80 cells.
  return host::text_screen_utf8(cells.first(length & ~std::size_t{1}));
}

}  // namespace vgaintro::collection
