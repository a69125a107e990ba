// [message]: the scrolling text in the message markup, and the checks that it can play: one
// pass reaches its restart inside scroll_text, draws a glyph, keeps the speed inside the strip
// and leaves the colour cycles as it found them, so that every pass plays the same.
#include <algorithm>

#include "authoring/build_context.hpp"
#include "authoring/glyph_codes.hpp"
#include "authoring/palette_conversion.hpp"
#include "image/fields.hpp"
#include "image/message_markup.hpp"
#include "image/named_values.hpp"

namespace vgaintro::authoring {

namespace {

constexpr std::size_t kLargestMessageFile = 1u << 20;
constexpr std::size_t kTextCapacity = 4000;
constexpr int kMostSlots = 20;

// Where the message came from: its own file, or a string inside intro.toml.
struct MessageSource {
  const SourceFile* file = nullptr;  // null: inline in intro.toml
  const TomlSection* section = nullptr;
};

class MessageCheck {
 public:
  MessageCheck(BuildContext& context, const MessageSource& source,
               const std::vector<std::size_t>& offsets)
      : context_(context), source_(source), offsets_(offsets) {}

  void limit(std::size_t byte_index, const std::string& message) {
    if (source_.file != nullptr) {
      const std::size_t at =
          byte_index < offsets_.size() ? offsets_[byte_index] : source_.file->text.size();
      context_.diagnostics.limit_at_offset(*source_.file, at, message);
    } else {
      context_.diagnostics.limit(context_.settings, source_.section->place("text"), message);
    }
  }
  [[noreturn]] void fail(std::size_t byte_index, const std::string& message) {
    if (source_.file != nullptr) {
      source_.file->fail_at_offset(
          byte_index < offsets_.size() ? offsets_[byte_index] : source_.file->text.size(), message);
    }
    source_.section->fail("text", message);
  }

 private:
  BuildContext& context_;
  MessageSource source_;
  const std::vector<std::size_t>& offsets_;
};

void check_pass(BuildContext& context, const std::vector<std::uint8_t>& text, MessageCheck& check) {
  using namespace image;
  const auto& img = context.image;
  const long height = fields::glyph_height.get(img);
  const long width = fields::glyph_width.get(img);
  const long strip = (fields::path_width.get(img) + width) * height;
  const int start_speed = fields::scroll_speed.get(img);
  int speed = start_speed;
  int slots = 0;
  int glyphs = 0;
  std::array<bool, 256> glyph_checked{};
  std::size_t i = 0;
  for (; i < text.size(); ++i) {
    const std::uint8_t b = text[i];
    if (b == CMD_RESTART) break;
    if (b == CMD_FASTER || b == CMD_SLOWER) {
      speed += b == CMD_FASTER ? 1 : -1;
      if (speed < 0 || speed > strip) {
        check.limit(i, "this takes scroll_speed to " + std::to_string(speed) +
                           "; it must stay within 0.." + std::to_string(strip) +
                           " (the strip's bytes, (path_width + glyph_width) x glyph_height)");
      }
    } else if (b == CMD_CYCLE_ADD) {
      if (++slots > kMostSlots)
        check.limit(i, "more than 20 colour cycles are active at once here");
      if (text[i + 2] <= text[i + 1]) {
        check.limit(i, "the cycle's end colour must be above its first colour");
      }
      i += 3;
    } else if (b == CMD_CYCLE_RESTORE || b == CMD_CYCLE_DROP) {
      if (--slots < 0) check.limit(i, "no colour cycle is active here to end");
    } else if (b == CMD_PALETTE_COPY) {
      const int first = text[i + 1], end = text[i + 2], to = text[i + 3];
      if (end <= first) {
        check.limit(i, "the copy's end colour must be above its first colour");
      } else if (to + (end - first) > 256) {
        check.limit(i, "the copy runs past colour 255: " + std::to_string(end - first) +
                           " colours from " + std::to_string(to));
      }
      i += 3;
    } else {
      ++glyphs;
      const long last =
          static_cast<long>(fields::glyph_offset.get(img, b)) + (height - 1) * 320 + width;
      if (!glyph_checked[b] && height >= 1 && last > 64000) {
        check.limit(i, "the glyph of code " + std::to_string(b) +
                           " reaches past the font sheet (sheet offset " +
                           std::to_string(fields::glyph_offset.get(img, b)) + ", " +
                           std::to_string(width) + " x " + std::to_string(height) + ")");
      }
      glyph_checked[b] = true;
    }
  }
  if (glyphs == 0) check.limit(i, "a pass through the message draws no glyph; write some text");
  if (slots != 0) {
    check.limit(i, "each pass through the message leaves " + std::to_string(slots) +
                       " colour cycles more active than it began with; balance each {CYCLE} "
                       "with a {RESTORE} or {DROP}");
  }
  if (speed != start_speed) {
    check.limit(i, "each pass through the message changes scroll_speed by " +
                       std::to_string(speed - start_speed) + "; balance {FASTER} and {SLOWER}");
  }
}

// Colours named by value in the message's ranges are looked up in the finished palette; each
// lookup is reported, so that what inspect shows by number can be told from the markup.
image::markup::ColourLookup palette_lookup(BuildContext& context, const MessageSource& source) {
  return [&context, source](std::array<std::uint8_t, 3> rgb8, std::size_t offset,
                            int from) -> std::uint8_t {
    const auto palette = fields::picture_palette.span(context.image);
    const std::array<std::uint8_t, 3> six = {to_6bit(rgb8[0]), to_6bit(rgb8[1]), to_6bit(rgb8[2])};
    int nearest = 0;
    long nearest_distance = -1;
    for (int i = 0; i < 256; ++i) {
      long distance = 0;
      for (std::size_t c = 0; c < 3; ++c) {
        const long d = palette[static_cast<std::size_t>(3 * i) + c] - six[c];
        distance += d * d;
      }
      if (i >= from && distance == 0) {
        const std::string note = hex_colour(rgb8) + " is palette index " + std::to_string(i);
        context.diagnostics.warn(
            source.file != nullptr
                ? source.file->note(place_of_offset(source.file->text, offset), note)
                : context.settings.note(source.section->place("text"), note));
        return static_cast<std::uint8_t>(i);
      }
      if (nearest_distance < 0 || distance < nearest_distance) {
        nearest = i;
        nearest_distance = distance;
      }
    }
    const auto at = static_cast<std::size_t>(3 * nearest);
    throw image::markup::MarkupError(
        offset, "no palette entry" + (from > 0 ? " from index " + std::to_string(from) : "") +
                    " holds " + hex_colour(rgb8) + "; the nearest is index " +
                    std::to_string(nearest) + " (" +
                    hex_colour_of_6bit({palette[at], palette[at + 1], palette[at + 2]}) +
                    "): give that colour or the index");
  };
}

}  // namespace

void build_message(BuildContext& context, const std::optional<TomlSection>& section) {
  SourceFile file;
  MessageSource source;
  std::string inline_text = " ";  // no message: a blank band
  if (section) {
    section->only_keys({"file", "text"});
    source.section = &*section;
    if (section->has("file") == section->has("text")) {
      section->fail("file", "[message] takes either 'file = \"message.txt\"' or 'text = \"...\"'");
    }
    if (section->has("file")) {
      file = context.read_text(*section, "file", kLargestMessageFile);
      source.file = &file;
    } else {
      inline_text = *section->string("text");
    }
  }
  const std::string_view markup_text = source.file != nullptr ? file.text : inline_text;
  image::markup::ParsedMarkup parsed;
  try {
    parsed = image::markup::parse_markup(markup_text, cp437_code, palette_lookup(context, source));
  } catch (const image::markup::MarkupError& e) {
    if (source.file != nullptr) file.fail_at_offset(e.offset(), e.what());
    if (section) section->fail("text", e.what());
    throw BuildError(e.what());
  }
  // A pass ends at the first restart the fetch reads; a message without one gets one.
  std::size_t spelled = 0;
  image::markup::spell_text(parsed.bytes, &spelled);
  if (spelled == 0 || parsed.bytes[spelled - 1] != image::CMD_RESTART) {
    parsed.bytes.push_back(image::CMD_RESTART);
    parsed.source_offsets.push_back(markup_text.size());
  }
  MessageCheck check(context, source, parsed.source_offsets);
  if (parsed.bytes.size() > kTextCapacity) {
    check.fail(kTextCapacity, "the message is " + std::to_string(parsed.bytes.size()) +
                                  " bytes with its commands and final restart; scroll_text holds "
                                  "4000: it stops being room here");
  }
  check_pass(context, parsed.bytes, check);
  auto text = fields::scroll_text.span(context.image);
  std::ranges::fill(text, 0);
  std::ranges::copy(parsed.bytes, text.begin());
}

}  // namespace vgaintro::authoring
