// The message markup: how the bytes of scroll_text read as text. Glyph codes are characters,
// commands are words in braces, and a brace itself is doubled:
//   HELLO{FASTER}{CYCLE 32..48 delay 2}{COPY 1..3 to 250}{RESTORE}{DROP}{SLOWER}{200}{{{RESTART}
// One grammar for both directions: inspect prints through spell_*, and the project builder
// parses with parse_markup, so what inspect shows builds back to the same bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vgaintro::image::markup {

// True for the seven command codes of scroll_text.
bool is_command(std::uint8_t code);
// Operand bytes that follow a command code (0 or 3).
int operand_count(std::uint8_t code);

// A glyph code as markup: printable ASCII as itself, a brace doubled, every other code "{N}".
std::string spell_glyph(std::uint8_t code);
// A command with its operands; an operand of -1 (past the end of the text) prints as "?".
std::string spell_command(std::uint8_t code, std::span<const int> operands);

// The markup of `text` read from index 0 as the text fetch reads it, up to and including the
// first CMD_RESTART. Stops early, before a command whose operands run past the end.
// `length` receives the number of bytes spelled.
std::string spell_text(std::span<const std::uint8_t> text, std::size_t* length = nullptr);

// A markup error at byte `offset` of the source.
class MarkupError : public std::runtime_error {
 public:
  MarkupError(std::size_t offset, const std::string& message)
      : std::runtime_error(message), offset_(offset) {}
  [[nodiscard]] std::size_t offset() const { return offset_; }

 private:
  std::size_t offset_;
};

using Rgb8 = std::array<std::uint8_t, 3>;

// No palette entry (at or above `from`) holds a colour that a range names by value.
class MissingColourError : public MarkupError {
 public:
  MissingColourError(std::size_t offset, Rgb8 rgb, int from)
      : MarkupError(offset, "no palette entry holds the colour"), rgb_(rgb), from_(from) {}
  [[nodiscard]] Rgb8 rgb() const { return rgb_; }
  [[nodiscard]] int from() const { return from_; }

 private:
  Rgb8 rgb_;
  int from_;
};

// A colour named by value in a range, and the palette entry taken for it.
struct ColourChoice {
  std::size_t offset;
  Rgb8 rgb;
  std::uint8_t index;
};

struct ParsedMarkup {
  std::vector<std::uint8_t> bytes;
  // Per byte: where in the source it was written, for errors found later (speed, length).
  std::vector<std::size_t> source_offsets;
  // Every colour written by value, in the order written.
  std::vector<ColourChoice> colours;
};

// Maps a Unicode character of the source to its glyph code; nullopt when it has none.
using GlyphLookup = std::function<std::optional<std::uint8_t>(char32_t)>;

// The palette entry that holds a colour written by value ("#203040", 8-bit components): the
// lowest one at or above `from`, or nullopt when none does.
using ColourLookup = std::function<std::optional<std::uint8_t>(Rgb8 rgb, int from)>;

// Parses UTF-8 markup. Line breaks (LF, CR LF) are not part of the message, so a long message
// can be kept on several lines. Throws MarkupError naming the place and what to write instead.
// With `colour_index`, the colour ranges of {CYCLE} and {COPY} may name their first and last
// colour by value: {CYCLE #102030..#405060 delay 2} cycles from an entry of the first colour
// through an entry of the second (both included). A colour held by several entries takes the one
// that makes the range shortest: the palette of a picture often holds a gradient's end colours
// elsewhere too. Without `colour_index`, only numbers are taken; with it, a colour that no entry
// holds is a MissingColourError.
ParsedMarkup parse_markup(std::string_view source, const GlyphLookup& glyph_code,
                          const ColourLookup& colour_index = {});

}  // namespace vgaintro::image::markup
