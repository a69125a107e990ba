/*
 * Follows the scrolling text from index 0 to the first restart that stands as a command. walk_text
 * records each step and spells it in the markup, while pass_end just finds the index of that
 * restart. Both step over operands by markup::operand_count, so they agree on where a pass ends.
 */
#include "image/text_walk.hpp"

#include "image/fields.hpp"
#include "image/message_markup.hpp"
#include "image/named_values.hpp"

namespace vgaintro::image {

namespace {

MessageItem::Kind item_kind(std::uint8_t code) {
  switch (code) {
    case CMD_RESTART:
      return MessageItem::Kind::restart;
    case CMD_FASTER:
      return MessageItem::Kind::faster;
    case CMD_SLOWER:
      return MessageItem::Kind::slower;
    case CMD_CYCLE_ADD:
      return MessageItem::Kind::cycle;
    case CMD_CYCLE_RESTORE:
      return MessageItem::Kind::restore;
    case CMD_CYCLE_DROP:
      return MessageItem::Kind::drop;
    case CMD_PALETTE_COPY:
      return MessageItem::Kind::copy;
    default:
      return MessageItem::Kind::glyph;
  }
}

}  // namespace

TextWalk walk_text(const IntroImage& image) {
  TextWalk w;
  const auto text = fields::scroll_text.span(image);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::uint8_t b = text[i];
    const std::size_t at = i;
    // An operand past the end stays -1, so a command cut off there is still recorded and printed
    // with "?", unlike in spell_text, which stops before it.
    std::array<int, 3> operands{-1, -1, -1};
    if (markup::is_command(b)) {
      const auto count = static_cast<std::size_t>(markup::operand_count(b));
      for (std::size_t k = 0; k < count; ++k)
        operands[k] = at + 1 + k < text.size() ? text[at + 1 + k] : -1;
      i += count;
      w.decoded += markup::spell_command(b, std::span(operands).first(count));
    } else {
      w.decoded += markup::spell_glyph(b);
    }
    w.items.push_back(MessageItem{item_kind(b), static_cast<int>(at), b, operands});
    if (b == CMD_RESTART) {
      w.reaches_restart = true;
      break;
    }
  }
  if (!w.reaches_restart) {
    // A text without its end reads on through zeros; show where the written part stops.
    while (w.decoded.size() >= 3 && w.decoded.ends_with("{0}"))
      w.decoded.resize(w.decoded.size() - 3);
    w.decoded += "{0}... (zeros up to index " + std::to_string(text.size()) + ", no {RESTART})";
  }
  return w;
}

std::optional<std::size_t> pass_end(std::span<const std::uint8_t> text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == CMD_RESTART) return i;
    // With a cycle at index 5, i becomes 8 and the loop goes on at 9, so a 0xE7 among the operands
    // at 6 to 8 is not taken for a restart.
    if (markup::is_command(text[i])) i += static_cast<std::size_t>(markup::operand_count(text[i]));
  }
  return std::nullopt;
}

}  // namespace vgaintro::image
