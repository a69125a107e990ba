/*
 * Maps text to glyph codes and glyph codes to places on the font sheet. Strings are decoded to
 * Unicode characters, each character is looked up as a code page byte, and that byte indexes the
 * table of cell offsets. Failures in the first two steps come back as nullopt, leaving the message
 * to the caller.
 */
#include "authoring/glyph_codes.hpp"

#include "io/utf8.hpp"
#include "render/cp437.hpp"

namespace vgaintro::authoring {

std::optional<std::uint8_t> cp437_code(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return static_cast<std::uint8_t>(c);
  // Built once, on the first character outside printable ASCII. Bytes are added in ascending
  // order, so the search below returns the lowest byte if two share a character.
  static const auto table = [] {
    std::vector<std::pair<char32_t, std::uint8_t>> t;
    for (int b = 1; b < 256; ++b) {
      if (b >= 0x20 && b < 0x7F) continue;
      t.emplace_back(render::cp437_to_unicode(static_cast<std::uint8_t>(b)),
                     static_cast<std::uint8_t>(b));
    }
    return t;
  }();
  for (const auto& [unicode, byte] : table) {
    if (unicode == c) return byte;
  }
  return std::nullopt;
}

std::optional<std::vector<char32_t>> utf8_characters(std::string_view text) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < text.size();) {
    const io::Utf8Character c = io::decode_utf8_at(text, i);
    // The fault is checked before the length is used to advance; one bad sequence rejects the
    // whole string.
    if (c.fault != io::Utf8Fault::none) return std::nullopt;
    out.push_back(c.value);
    i += c.length;
  }
  return out;
}

std::array<std::uint16_t, 256> glyph_table(const std::vector<std::uint8_t>& codes,
                                           const std::vector<std::uint16_t>& cell_offsets,
                                           bool small_to_capital) {
  std::array<std::uint16_t, 256> table{};
  // Kept apart from the table because offset 0 is also a real cell, the sheet's top left one.
  std::array<bool, 256> has{};
  for (std::size_t i = 0; i < codes.size() && i < cell_offsets.size(); ++i) {
    if (has[codes[i]]) continue;  // the first cell of a character wins
    table[codes[i]] = cell_offsets[i];
    has[codes[i]] = true;
  }
  if (small_to_capital) {
    for (int c = 'a'; c <= 'z'; ++c) {
      const auto capital = static_cast<std::size_t>(c - 'a' + 'A');
      // A small letter with its own cell keeps it; 'q' borrows the cell of 'Q' only when 'q' is
      // absent.
      if (!has[static_cast<std::size_t>(c)] && has[capital]) {
        table[static_cast<std::size_t>(c)] = table[capital];
      }
    }
  }
  return table;
}

}  // namespace vgaintro::authoring
