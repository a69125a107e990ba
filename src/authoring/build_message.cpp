// [message]: the scrolling text in the message markup. The limits of a pass (it restarts,
// draws a glyph, keeps the speed and the colour cycles in bounds) are checked with the rest of
// the image; here the text is parsed and its source places kept for those reports.
#include <algorithm>

#include "authoring/build_context.hpp"
#include "authoring/glyph_codes.hpp"
#include "authoring/palette_conversion.hpp"
#include "authoring/project_keys.hpp"
#include "image/fields.hpp"
#include "image/message_markup.hpp"
#include "image/named_values.hpp"
#include "image/text_walk.hpp"

namespace vgaintro::authoring {

namespace {

constexpr std::size_t kLargestMessageFile = 1u << 20;

// Where the message came from: its own file, or a string inside intro.toml.
struct MessageSource {
  const SourceFile* file = nullptr;  // null: inline in intro.toml
  const TomlSection* section = nullptr;
};

// Colours named by value in the message's ranges are looked up in the finished palette: an entry
// that holds exactly the colour (at the VGA's 6 bits).
image::markup::ColourLookup palette_lookup(const BuildContext& context) {
  return [&context](image::markup::Rgb8 rgb8, int from) -> std::optional<std::uint8_t> {
    const auto palette = fields::picture_palette.span(context.image);
    const std::array<std::uint8_t, 3> six = {to_6bit(rgb8[0]), to_6bit(rgb8[1]), to_6bit(rgb8[2])};
    for (int i = std::max(from, 0); i < 256; ++i) {
      if (std::equal(six.begin(), six.end(), palette.begin() + 3 * i))
        return static_cast<std::uint8_t>(i);
    }
    return std::nullopt;
  };
}

// What to write instead of a colour that no entry holds: the entry nearest to it.
std::string missing_colour_text(const BuildContext& context,
                                const image::markup::MissingColourError& e) {
  const auto palette = fields::picture_palette.span(context.image);
  const auto rgb8 = e.rgb();
  const std::array<std::uint8_t, 3> six = {to_6bit(rgb8[0]), to_6bit(rgb8[1]), to_6bit(rgb8[2])};
  int nearest = 0;
  long nearest_distance = -1;
  for (int i = 0; i < 256; ++i) {
    long distance = 0;
    for (std::size_t c = 0; c < 3; ++c) {
      const long d = palette[static_cast<std::size_t>(3 * i) + c] - six[c];
      distance += d * d;
    }
    if (nearest_distance < 0 || distance < nearest_distance) {
      nearest = i;
      nearest_distance = distance;
    }
  }
  const auto at = static_cast<std::size_t>(3 * nearest);
  return "no palette entry" + (e.from() > 0 ? " from index " + std::to_string(e.from()) : "") +
         " holds " + hex_colour(rgb8) + "; the nearest is index " + std::to_string(nearest) + " (" +
         hex_colour_of_6bit({palette[at], palette[at + 1], palette[at + 2]}) +
         "): give that colour or the index";
}

}  // namespace

void build_message(BuildContext& context, const std::optional<TomlSection>& section) {
  auto& origin = context.message;
  MessageSource source;
  std::string inline_text = " ";  // no message: a blank band
  if (section) {
    section->only_keys(project_keys::kMessage);
    source.section = &*section;
    if (section->has("file") == section->has("text")) {
      section->fail("file", "[message] takes either 'file = \"message.txt\"' or 'text = \"...\"'");
    }
    if (section->has("file")) {
      origin.file = context.read_text(*section, "file", kLargestMessageFile);
      source.file = &*origin.file;
    } else {
      inline_text = *section->string("text");
      origin.place = section->place("text");
    }
  }
  const std::string_view markup_text =
      origin.file ? std::string_view(origin.file->text) : std::string_view(inline_text);
  const auto fail_at = [&](std::size_t offset, const std::string& message) {
    if (origin.file) origin.file->fail_at_offset(offset, message);
    if (section) section->fail("text", message);
    throw BuildError(message);
  };
  image::markup::ParsedMarkup parsed;
  try {
    parsed = image::markup::parse_markup(markup_text, cp437_code, palette_lookup(context));
  } catch (const image::markup::MissingColourError& e) {
    fail_at(e.offset(), missing_colour_text(context, e));
  } catch (const image::markup::MarkupError& e) {
    fail_at(e.offset(), e.what());
  }
  // Each colour's entry, so that what inspect shows by number can be told from the markup.
  for (const image::markup::ColourChoice& choice : parsed.colours) {
    const std::string note =
        hex_colour(choice.rgb) + " is palette index " + std::to_string(choice.index);
    context.diagnostics.warn(
        source.file != nullptr
            ? source.file->note(place_of_offset(source.file->text, choice.offset), note)
            : context.settings.note(source.section->place("text"), note));
  }
  // A pass ends at the first restart the fetch reads; a message without one gets one.
  if (!image::pass_end(parsed.bytes)) {
    parsed.bytes.push_back(image::CMD_RESTART);
    parsed.source_offsets.push_back(markup_text.size());
  }
  auto text = fields::scroll_text.span(context.image);
  if (parsed.bytes.size() > text.size()) {
    fail_at(parsed.source_offsets[text.size()],
            "the message is " + std::to_string(parsed.bytes.size()) +
                " bytes with its commands and final restart; scroll_text holds " +
                std::to_string(text.size()) + ": it stops being room here");
  }
  std::ranges::fill(text, 0);
  std::ranges::copy(parsed.bytes, text.begin());
  origin.offsets = std::move(parsed.source_offsets);
}

}  // namespace vgaintro::authoring
