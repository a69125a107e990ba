/*
 * Converts the scrolling message between its bytes and its markup, in both directions. Spelling
 * walks the bytes, stepping over each command's operands, and builds the text from the helpers for
 * single glyphs and commands. Parsing moves one cursor over the source: plain characters go
 * through UTF-8 decoding and the glyph lookup, while a brace group is split into words and matched
 * as a glyph code, a ranged command or a plain command. Each byte produced is stored with the
 * source offset it came from. The first error throws, so a caller gets a whole message or none.
 */
#include "image/message_markup.hpp"

#include <array>
#include <charconv>

#include "image/named_values.hpp"
#include "io/utf8.hpp"

namespace vgaintro::image::markup {

namespace {

// One table serves both spell_command and Parser::braces, so a word changed here changes printing
// and parsing together. A new code also needs a place in is_command, or spell_text would print it
// as a glyph.
struct CommandWord {
  std::uint8_t code;
  std::string_view word;
};

// The words of the commands without operands; CYCLE and COPY have their own shapes.
constexpr std::array kPlainCommands = {
    CommandWord{CMD_RESTART, "RESTART"}, CommandWord{CMD_FASTER, "FASTER"},
    CommandWord{CMD_SLOWER, "SLOWER"},   CommandWord{CMD_CYCLE_RESTORE, "RESTORE"},
    CommandWord{CMD_CYCLE_DROP, "DROP"},
};
constexpr std::string_view kCycleWord = "CYCLE";
constexpr std::string_view kCycleDelay = "delay";
constexpr std::string_view kCopyWord = "COPY";
constexpr std::string_view kCopyTo = "to";

std::string operand_text(int value) { return value < 0 ? "?" : std::to_string(value); }

}  // namespace

// Meaningful just for a byte where a command may stand. An operand can hold the same value, such
// as a cycle range that ends at 231 (0xE7), so a walk has to skip operands by operand_count before
// it tests the next byte.
bool is_command(std::uint8_t code) {
  return code == CMD_RESTART || code == CMD_FASTER || code == CMD_SLOWER || code == CMD_CYCLE_ADD ||
         code == CMD_CYCLE_RESTORE || code == CMD_CYCLE_DROP || code == CMD_PALETTE_COPY;
}

// Walks use this as their stride: CYCLE and COPY take 1 + 3 bytes, the other commands one.
int operand_count(std::uint8_t code) {
  return code == CMD_CYCLE_ADD || code == CMD_PALETTE_COPY ? 3 : 0;
}

std::string spell_glyph(std::uint8_t code) {
  // Braces lie inside the printable range tested below, so they must be caught first; a single '{'
  // in the output would read back as the start of a command.
  if (code == '{') return "{{";
  if (code == '}') return "}}";
  if (code >= 0x20 && code < 0x7F) return std::string(1, static_cast<char>(code));
  return "{" + std::to_string(code) + "}";
}

std::string spell_command(std::uint8_t code, std::span<const int> operands) {
  // Operands the caller does not supply count as -1 and print as "?", so a short span is not read
  // past its end.
  const auto op = [&](std::size_t i) {
    return operand_text(i < operands.size() ? operands[i] : -1);
  };
  if (code == CMD_CYCLE_ADD) {
    return "{" + std::string(kCycleWord) + " " + op(0) + ".." + op(1) + " " +
           std::string(kCycleDelay) + " " + op(2) + "}";
  }
  if (code == CMD_PALETTE_COPY) {
    return "{" + std::string(kCopyWord) + " " + op(0) + ".." + op(1) + " " + std::string(kCopyTo) +
           " " + op(2) + "}";
  }
  for (const CommandWord& c : kPlainCommands) {
    if (c.code == code) return "{" + std::string(c.word) + "}";
  }
  // A code that is no command is spelled as a glyph instead of failing.
  return spell_glyph(code);
}

std::string spell_text(std::span<const std::uint8_t> text, std::size_t* length) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::uint8_t b = text[i];
    if (!is_command(b)) {
      out += spell_glyph(b);
      ++i;
      continue;
    }
    const int n = operand_count(b);
    // The last operand stands at i + n, which must be inside the text. With CYCLE at index 1 of a
    // 4-byte text, 1 + 3 is not below 4, so the loop stops with i still at the command and leaves
    // it out of both the markup and the length.
    if (i + static_cast<std::size_t>(n) >= text.size()) break;
    std::array<int, 3> operands{};
    for (int k = 0; k < n; ++k) operands[static_cast<std::size_t>(k)] = text[i + 1 + k];
    out += spell_command(b, std::span(operands).first(static_cast<std::size_t>(n)));
    i += 1 + static_cast<std::size_t>(n);
    if (b == CMD_RESTART) break;
  }
  if (length != nullptr) *length = i;
  return out;
}

namespace {

// Single use: run() goes through the source once and moves the result out. The source and the two
// lookups are held without copying, so they must outlive the object. glyph_code has to hold a
// callable; colour_index may be empty, because by_value tests it before a lookup is made.
class Parser {
 public:
  Parser(std::string_view source, const GlyphLookup& glyph_code, const ColourLookup& colour_index)
      : source_(source), glyph_code_(glyph_code), colour_index_(colour_index) {}

  ParsedMarkup run() {
    while (at_ < source_.size()) {
      const char c = source_[at_];
      // A carriage return without a line feed is not dropped; it goes on to the glyph lookup like
      // other characters.
      if (c == '\n') {
        ++at_;
      } else if (c == '\r' && at_ + 1 < source_.size() && source_[at_ + 1] == '\n') {
        at_ += 2;
      } else if (c == '{') {
        // Pairs are taken from the left, so in "{{{RESTART}" the first two braces make one glyph
        // and the third opens the command.
        if (at_ + 1 < source_.size() && source_[at_ + 1] == '{') {
          character('{', at_);
          at_ += 2;
        } else {
          braces();
        }
      } else if (c == '}') {
        if (at_ + 1 < source_.size() && source_[at_ + 1] == '}') {
          character('}', at_);
          at_ += 2;
        } else {
          throw MarkupError(at_, "a lone '}'; write '}}' for a brace in the message");
        }
      } else {
        // Kept before decoding because decode_utf8 moves at_, and an error should point at the
        // character's first byte.
        const std::size_t start = at_;
        character(decode_utf8(), start);
      }
    }
    return std::move(out_);
  }

 private:
  // Bytes enter the result through here, which keeps bytes and source_offsets the same length and
  // in step.
  void emit(std::uint8_t byte, std::size_t where) {
    out_.bytes.push_back(byte);
    out_.source_offsets.push_back(where);
  }

  void character(char32_t c, std::size_t where) {
    const std::optional<std::uint8_t> code = glyph_code_(c);
    if (!code) {
      throw MarkupError(where,
                        "the font has no glyph code for this character; write {N} for "
                        "glyph code N, or use a character of code page 437");
    }
    // The scroller reads such a byte as a command: shown as a letter it would instead run one
    // (CP437's superscript two is the palette copy command, for example).
    if (is_command(*code)) {
      throw MarkupError(where, "this character has glyph code " + std::to_string(*code) +
                                   ", which the message reads as a command; use another "
                                   "character, or give the font another code for it");
    }
    emit(*code, where);
  }

  char32_t decode_utf8() {
    const io::Utf8Character c = io::decode_utf8_at(source_, at_);
    if (c.fault == io::Utf8Fault::truncated) {
      throw MarkupError(at_, "the message ends inside a UTF-8 character; save it as UTF-8");
    }
    if (c.fault != io::Utf8Fault::none) {
      throw MarkupError(at_, "the message is not UTF-8 text; save it as UTF-8");
    }
    // On a fault at_ has not moved, so the errors above name the start of the broken character.
    at_ += c.length;
    return c.value;
  }

  struct Word {
    std::string_view text;
    std::size_t offset;
  };

  // The words between '{' and '}', split at spaces and at "..".
  std::vector<Word> words_until_close(std::size_t open) {
    std::vector<Word> words;
    std::size_t i = open + 1;
    while (true) {
      // A line end inside braces is an error although it is dropped between characters, so a
      // forgotten '}' is reported at its '{' instead of swallowing the lines that follow.
      if (i >= source_.size() || source_[i] == '\n' || source_[i] == '\r') {
        throw MarkupError(open,
                          "a '{' without its '}'; close the command, or write '{{' for a "
                          "brace in the message");
      }
      const char c = source_[i];
      if (c == '}') break;
      if (c == ' ') {
        ++i;
        continue;
      }
      // ".." is a word by itself, with or without spaces round it: "CYCLE 32..48 delay 2" splits
      // into CYCLE, 32, .., 48, delay and 2, the six words that ranged() indexes. A single dot
      // stays inside its word.
      if (c == '.' && i + 1 < source_.size() && source_[i + 1] == '.') {
        words.push_back({source_.substr(i, 2), i});
        i += 2;
        continue;
      }
      const std::size_t start = i;
      while (i < source_.size() && source_[i] != ' ' && source_[i] != '}' && source_[i] != '\n' &&
             !(source_[i] == '.' && i + 1 < source_.size() && source_[i + 1] == '.')) {
        ++i;
      }
      words.push_back({source_.substr(start, i - start), start});
    }
    // The cursor moves past '}' here, so braces() and ranged() need not touch at_.
    at_ = i + 1;
    return words;
  }

  // The whole word has to be a decimal integer: "12x" and a value too large for int give nullopt.
  // A minus sign is accepted, so callers check the range themselves.
  static std::optional<int> number(std::string_view s) {
    int value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (error != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
  }

  // "#rrggbb" as its three 8-bit components.
  static std::optional<std::array<std::uint8_t, 3>> colour_value(std::string_view s) {
    if (s.size() != 7 || s[0] != '#') return std::nullopt;
    std::array<std::uint8_t, 3> rgb{};
    for (std::size_t i = 0; i < 3; ++i) {
      unsigned v = 0;
      // The digits of component i start at 1 + 2 * i: in #ff8000, i = 1 reads "80" at offset 3 and
      // gives 128. Both digits must be consumed, so "8x" is refused.
      const char* from = s.data() + 1 + 2 * i;
      const auto [end, error] = std::from_chars(from, from + 2, v, 16);
      if (error != std::errc() || end != from + 2) return std::nullopt;
      rgb[i] = static_cast<std::uint8_t>(v);
    }
    return rgb;
  }

  // Without a colour lookup this is false even for "#102030", and the word then fails in
  // colour_or_byte as something that is not a number.
  bool by_value(const Word& w) const {
    return colour_index_ && !w.text.empty() && w.text[0] == '#';
  }

  static Rgb8 colour_of(const Word& w) {
    const auto rgb = colour_value(w.text);
    if (!rgb) {
      throw MarkupError(w.offset,
                        "a colour is written #rrggbb in hexadecimal, such as #ff8000, "
                        "not '" +
                            std::string(w.text) + "'");
    }
    return *rgb;
  }

  // The search start travels with the error: 0 means that no entry holds the colour, a higher
  // value that none does from that entry on.
  std::uint8_t entry_of(const Word& w, Rgb8 rgb, int from) {
    const auto index = colour_index_(rgb, from);
    if (!index) throw MissingColourError(w.offset, rgb, from);
    return *index;
  }

  // The first colour and the end (the colour after the last) of a range written "A..B", where
  // either may be a colour by value. Entries are chosen to make the range as short as it can be.
  std::pair<std::uint8_t, std::uint8_t> range_ends(const Word& first_word, const Word& last_word) {
    if (!by_value(first_word) && !by_value(last_word)) {
      return {colour_or_byte(first_word, "the first colour"),
              colour_or_byte(last_word, "the end colour")};
    }
    std::uint8_t first = 0;
    std::uint8_t last = 0;
    if (!by_value(last_word)) {
      // The first colour by value before a numbered end: its highest entry below the end.
      const Rgb8 rgb = colour_of(first_word);
      const std::uint8_t end = colour_or_byte(last_word, "the end colour");
      first = entry_of(first_word, rgb, 0);
      // With the colour at entries 3, 9 and 20 and the end at 16, first starts at 3 and moves to
      // 9, then 20 stops the loop: the range is 9..16.
      for (auto next = colour_index_(rgb, first + 1); next && *next < end;
           next = *next < 255 ? colour_index_(rgb, *next + 1) : std::nullopt) {
        first = *next;
      }
      out_.colours.push_back({first_word.offset, rgb, first});
      return {first, end};
    }
    const Rgb8 last_rgb = colour_of(last_word);
    if (!by_value(first_word)) {
      first = colour_or_byte(first_word, "the first colour");
      // The lookup gives the lowest entry at or above the numbered first colour, so the range is
      // as short as that number allows.
      last = entry_of(last_word, last_rgb, first);
    } else {
      // Each entry of the first colour with the nearest entry of the last at or above it.
      const Rgb8 first_rgb = colour_of(first_word);
      first = entry_of(first_word, first_rgb, 0);
      last = entry_of(last_word, last_rgb, first);
      for (auto next = colour_index_(first_rgb, first + 1); next && *next <= last;
           next = *next < 255 ? colour_index_(first_rgb, *next + 1) : std::nullopt) {
        // An entry of the last colour at or above `next` exists: `last` is one.
        const std::uint8_t nearest = *colour_index_(last_rgb, *next);
        if (nearest - *next < last - first) {
          first = *next;
          last = nearest;
        }
      }
      out_.colours.push_back({first_word.offset, first_rgb, first});
    }
    out_.colours.push_back({last_word.offset, last_rgb, last});
    // The end is stored as last + 1, so entry 47 gives 48. For 255 the sum 256 would wrap to 0 in
    // a byte, hence the refusal before the cast.
    if (last >= 255) {
      throw MarkupError(last_word.offset,
                        "colour 255 cannot end a range (the end is the colour after "
                        "it, one byte); give the range by number, up to 255");
    }
    return {first, static_cast<std::uint8_t>(last + 1)};
  }

  std::uint8_t colour_or_byte(const Word& w, const char* what) {
    const auto value = number(w.text);
    if (!value || *value < 0 || *value > 255) {
      throw MarkupError(w.offset, std::string("expected ") + what + ", a number 0..255, not '" +
                                      std::string(w.text) + "'");
    }
    return static_cast<std::uint8_t>(*value);
  }

  void expect(const std::vector<Word>& words, std::size_t i, std::string_view text,
              std::size_t open, const char* shape) {
    // The error points at the wrong word, or at the opening brace when the command is too short to
    // have a word there.
    if (i >= words.size() || words[i].text != text) {
      throw MarkupError(i < words.size() ? words[i].offset : open,
                        std::string("expected '") + std::string(text) + "': write " + shape);
    }
  }

  // {FIRST..END WORD N}: the shape of CYCLE and COPY.
  void ranged(std::uint8_t code, const std::vector<Word>& w, std::size_t open,
              std::string_view word, const char* shape) {
    // Five words reach as far as the keyword at w[4]; the sixth is checked later, so that a wrong
    // separator or keyword is reported as such. {CYCLE 32..48 wait} complains about 'wait',
    // whereas {CYCLE 32..48 delay} is called incomplete.
    if (w.size() < 5) {
      throw MarkupError(open, std::string("incomplete command: write ") + shape);
    }
    expect(w, 2, "..", open, shape);
    const auto [first, end] = range_ends(w[1], w[3]);
    expect(w, 4, word, open, shape);
    if (w.size() < 6) throw MarkupError(open, std::string("incomplete command: write ") + shape);
    const std::uint8_t third = colour_or_byte(
        w[5], code == CMD_CYCLE_ADD ? "the delay in frames" : "the destination colour");
    if (w.size() > 6) {
      throw MarkupError(w[6].offset,
                        std::string("unexpected '") + std::string(w[6].text) + "': write " + shape);
    }
    // Emitted once all checks have passed, in the order of the stored operands: {COPY 1..3 to 250}
    // gives 0xFD, 1, 3, 250. The code is placed at the brace and each operand at its own word.
    emit(code, open);
    emit(first, w[1].offset);
    emit(end, w[3].offset);
    emit(third, w[5].offset);
  }

  void braces() {
    const std::size_t open = at_;
    const std::vector<Word> w = words_until_close(open);
    if (w.empty()) throw MarkupError(open, "empty braces; write a command such as {FASTER}");
    const std::string_view head = w[0].text;
    // A number is tried before the command words, so {200} is a glyph code.
    if (const auto code = number(head)) {
      if (w.size() > 1 || *code < 0 || *code > 255) {
        throw MarkupError(w[0].offset, "a glyph code is one number 0..255, such as {200}");
      }
      const auto byte = static_cast<std::uint8_t>(*code);
      // {250} would put a bare cycle command into the text, and the next three bytes would be read
      // as its operands. The zeros below fill the suggested spelling, here {CYCLE 0..0 delay 0}.
      if (is_command(byte)) {
        throw MarkupError(w[0].offset, std::to_string(*code) +
                                           " is a command code, not a glyph code; write the "
                                           "command by its name, such as " +
                                           spell_command(byte, std::array{0, 0, 0}));
      }
      emit(byte, open);
      return;
    }
    if (head == kCycleWord)
      return ranged(CMD_CYCLE_ADD, w, open, kCycleDelay, "{CYCLE 32..48 delay 2}");
    if (head == kCopyWord) return ranged(CMD_PALETTE_COPY, w, open, kCopyTo, "{COPY 1..3 to 250}");
    // Words match exactly, capitals included, so {faster} ends in the error below.
    for (const CommandWord& c : kPlainCommands) {
      if (head == c.word) {
        if (w.size() > 1) {
          throw MarkupError(w[1].offset, "{" + std::string(c.word) + "} takes no operands");
        }
        emit(c.code, open);
        return;
      }
    }
    throw MarkupError(w[0].offset, "unknown command '" + std::string(head) +
                                       "'; the commands are FASTER, SLOWER, CYCLE, RESTORE, DROP, "
                                       "COPY and RESTART (write '{{' for a brace)");
  }

  std::string_view source_;
  const GlyphLookup& glyph_code_;
  const ColourLookup& colour_index_;
  std::size_t at_ = 0;
  ParsedMarkup out_;
};

}  // namespace

// The result holds bytes, offsets and colours but no view of the source, which therefore needs to
// live just through the call.
ParsedMarkup parse_markup(std::string_view source, const GlyphLookup& glyph_code,
                          const ColourLookup& colour_index) {
  return Parser(source, glyph_code, colour_index).run();
}

}  // namespace vgaintro::image::markup
