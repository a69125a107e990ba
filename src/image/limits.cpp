/*
 * Simulates one pass through the scroll text and then judges the image by the result. walk_text
 * steps over the bytes as glyphs and commands, tracking the speed and the number of active colour
 * cycles, and collects the items, their spelling and any local problems in a TextWalk.
 * broken_limits checks the stored settings first, then the totals of that walk, then the glyphs
 * and path points, and last the start values. Nothing here changes the image, and a broken limit
 * adds a line to the list instead of stopping the check.
 */
#include "image/limits.hpp"

#include <algorithm>
#include <array>

#include "image/fields.hpp"
#include "image/message_markup.hpp"
#include "image/named_values.hpp"

namespace vgaintro::image {

namespace {
namespace f = fields;
constexpr std::size_t kTextSize = 4000;

// Every byte that is not one of the seven commands counts as a glyph, including zero.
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

// One pass through the text from index 0 as the fetch reads it, operands included.
TextWalk walk_text(const IntroImage& image) {
  TextWalk w;
  const auto text = f::scroll_text.span(image);
  int speed = f::scroll_speed.get(image);
  int slots = 0;
  w.min_speed = w.max_speed = speed;
  std::size_t i = 0;
  // Steps i forward before reading, so after the last operand i rests on it and the loop's own
  // increment reaches the next item. Past the end it gives -1 without touching the text.
  const auto operand = [&]() -> int { return ++i < kTextSize ? text[i] : -1; };
  for (; i < kTextSize; ++i) {
    const std::uint8_t b = text[i];
    const std::size_t at = i;
    switch (b) {
      case CMD_RESTART:
        w.reaches_restart = true;
        break;
      case CMD_FASTER:
        ++speed;
        break;
      case CMD_SLOWER:
        --speed;
        break;
      case CMD_CYCLE_ADD: {
        // The end colour is exclusive: 32 and 48 cover 16 colours, and equal values cover none. A
        // cycle cut off by the end of the text reads -1 as its end and is reported too.
        const int first = operand(), end = operand();
        // The delay has no limit to check but must still be consumed, or it would be read as the
        // next item.
        operand();
        if (end <= first)
          w.problems.push_back("a colour cycle at text index " + std::to_string(at) +
                               " ends at or below its first colour");
        // Counted even when the range is bad, so that a later restore or drop still finds its
        // partner.
        ++slots;
        break;
      }
      case CMD_CYCLE_RESTORE:
      case CMD_CYCLE_DROP:
        // The count is left negative, so an unmatched restore or drop also shows in end_slots.
        if (--slots < 0)
          w.problems.push_back("a restore or drop at text index " + std::to_string(at) +
                               " finds no active cycle");
        break;
      case CMD_PALETTE_COPY: {
        // The separate initialisers run from left to right, which keeps the operands in text
        // order.
        const int first = operand(), end = operand(), to = operand();
        if (end <= first) {
          w.problems.push_back("a palette copy at text index " + std::to_string(at) +
                               " has a source that ends at or below its first colour");
        } else if (to + (end - first) > 256) {
          w.problems.push_back("a palette copy at text index " + std::to_string(at) +
                               " runs past colour 255");
        }
        break;
      }
      default:
        ++w.glyphs;
        w.glyph_codes.set(b);
        break;
    }
    // Reads the operands again from the saved index, since i has already moved past them. The
    // operand() calls in each case above must agree with markup::operand_count, or the items and
    // the walk would drift apart.
    std::array<int, 3> operands{-1, -1, -1};
    if (markup::is_command(b)) {
      for (std::size_t k = 0; k < static_cast<std::size_t>(markup::operand_count(b)); ++k)
        operands[k] = at + 1 + k < kTextSize ? text[at + 1 + k] : -1;
      w.decoded += markup::spell_command(
          b, std::span(operands).first(static_cast<std::size_t>(markup::operand_count(b))));
    } else {
      w.decoded += markup::spell_glyph(b);
    }
    w.items.push_back(MessageItem{item_kind(b), static_cast<int>(at), b, operands});
    // Taken after every item, so a dip inside the pass counts: from speed 2, three SLOWER and
    // three FASTER end at 2 but give a minimum of -1.
    w.min_speed = std::min(w.min_speed, speed);
    w.max_speed = std::max(w.max_speed, speed);
    w.max_slots = std::max(w.max_slots, slots);
    w.min_slots = std::min(w.min_slots, slots);
    // Tested only here so that the restart itself still gets its item and its spelling.
    if (w.reaches_restart) break;
  }
  w.end_slots = slots;
  w.end_speed = speed;
  if (!w.reaches_restart) {
    // A text without its end reads on through zeros; show where the written part stops.
    while (w.decoded.size() >= 3 && w.decoded.ends_with("{0}"))
      w.decoded.resize(w.decoded.size() - 3);
    w.decoded += "{0}... (zeros up to index 4000, no {RESTART})";
  }
  return w;
}

// A bad value does not end the checks, so later steps that use it as an index or a divisor have
// their own guards.
std::vector<std::string> broken_limits(const IntroImage& image) {
  std::vector<std::string> problems;
  const int height = f::glyph_height.get(image);
  const int width = f::glyph_width.get(image);
  const int path = f::path_width.get(image);
  if (height < 1 || height > 50)
    problems.push_back("glyph_height " + std::to_string(height) + " is outside 1..50");
  if (width < 1 || width > 255)
    problems.push_back("glyph_width " + std::to_string(width) + " is outside 1..255");
  if (path < 1 || path > 8001)
    problems.push_back("path_width " + std::to_string(path) + " is outside 1..8001");
  // A glyph_width of 20 and a glyph_height of 50 allow a path_width of 620, which gives exactly
  // 32000; 621 gives 32050 and fails.
  const long strip = static_cast<long>(path + width) * height;
  if (strip > 32000)
    problems.push_back("the strip, (path_width + glyph_width) x glyph_height = " +
                       std::to_string(strip) + " bytes, is larger than scroll_buffer (32000)");
  if (f::end_screen_length.get(image) > 4000)
    problems.push_back("end_screen_length " + std::to_string(f::end_screen_length.get(image)) +
                       " is above 4000");
  const int rise = f::rise_step.get(image);
  // The test for values below 1 comes first and keeps a zero away from the remainder.
  if (rise < 1 || 400 % rise != 0)
    problems.push_back("rise_step " + std::to_string(rise) + " is not a positive divisor of 400");
  const int drop = f::drop_step.get(image);
  if (drop < 1 || drop >= 128)
    problems.push_back("drop_step " + std::to_string(drop) + " is outside 1..127");

  const TextWalk w = walk_text(image);
  if (!w.reaches_restart)
    problems.push_back("the message does not reach {RESTART} before index 4000");
  if (w.glyphs == 0) problems.push_back("a pass through the message draws no glyph");
  if (w.max_slots > 20)
    problems.push_back("the message has more than 20 colour cycles active at once");
  // The text repeats, so a surplus of one cycle per pass would fill the 20 slots after 20 passes.
  if (w.end_slots != 0)
    problems.push_back("each pass through the message leaves " + std::to_string(w.end_slots) +
                       " colour cycles more active than it began with");
  if (w.min_speed < 0) problems.push_back("the message takes scroll_speed below 0");
  if (w.max_speed > strip)
    problems.push_back("scroll_speed reaches " + std::to_string(w.max_speed) +
                       ", above the strip's " + std::to_string(strip) + " bytes");
  // Any difference would add up with each repetition, even if a single pass stays within bounds.
  if (w.end_speed != f::scroll_speed.get(image))
    problems.push_back("each pass through the message changes scroll_speed by " +
                       std::to_string(w.end_speed - f::scroll_speed.get(image)));
  problems.insert(problems.end(), w.problems.begin(), w.problems.end());

  // Glyph rectangles of the codes the text uses must lie inside the sheet.
  for (int code = 0; code < 256 && height >= 1; ++code) {
    // Codes the pass never draws may have any offset.
    if (!w.glyph_codes.test(static_cast<std::size_t>(code))) continue;
    // One past the last pixel of the glyph's bottom row, in a sheet 320 pixels wide: offset 6400
    // with a 20x20 glyph gives 6400 + 6080 + 20 = 12500. An end of exactly 64000 still fits.
    const long end = static_cast<long>(f::glyph_offset.get(image, static_cast<std::size_t>(code))) +
                     (height - 1) * 320L + width;
    if (end > 64000) {
      problems.push_back("the glyph of code " + std::to_string(code) +
                         " reaches past the font sheet");
      // One report is enough; a wrong height or width would otherwise repeat it for many codes.
      break;
    }
  }
  // The cap keeps j inside column_offset when path_width is too large, which was reported above.
  for (std::size_t j = 0; j < static_cast<std::size_t>(std::min(path, 8001)); ++j) {
    if (f::column_offset.get(image, j) >= 64000) {
      problems.push_back("path point " + std::to_string(j) + " lies outside the visible screen");
      break;
    }
  }
  // The start values every run relies on (the other state fields are set before first use).
  if (f::text_pos.get(image) != 0xFFFF)
    problems.push_back("text_pos starts at " + std::to_string(f::text_pos.get(image)) +
                       ", not 65535 (before the first byte)");
  if (f::fade_out_steps.get(image) != 64 || f::fade_in_steps.get(image) != 64)
    problems.push_back("fade_out_steps and fade_in_steps do not start at 64");
  if (f::cycle_top.get(image) != -1)
    problems.push_back("cycle_top starts at " + std::to_string(f::cycle_top.get(image)) +
                       ", not -1 (no cycle active)");
  const auto buffer = f::scroll_buffer.span(image);
  if (std::any_of(buffer.begin(), buffer.end(), [](std::uint8_t b) { return b != 0; }))
    problems.push_back("scroll_buffer does not start blank (all zero)");
  return problems;
}

}  // namespace vgaintro::image
