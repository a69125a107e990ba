#include "authoring/glyph_codes.hpp"

#include "render/cp437.hpp"

namespace vgaintro::authoring {

std::optional<std::uint8_t> cp437_code(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return static_cast<std::uint8_t>(c);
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
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int extra = lead < 0x80             ? 0
                      : (lead & 0xE0) == 0xC0 ? 1
                      : (lead & 0xF0) == 0xE0 ? 2
                      : (lead & 0xF8) == 0xF0 ? 3
                                              : -1;
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= text.size()) return std::nullopt;
    char32_t c = extra == 0   ? lead
                 : extra == 1 ? (lead & 0x1Fu)
                 : extra == 2 ? (lead & 0x0Fu)
                              : (lead & 0x07u);
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      c = (c << 6) | (next & 0x3F);
    }
    out.push_back(c);
    i += 1 + static_cast<std::size_t>(extra);
  }
  return out;
}

std::array<std::uint16_t, 256> glyph_table(const std::vector<std::uint8_t>& codes,
                                           const std::vector<std::uint16_t>& cell_offsets,
                                           bool small_to_capital) {
  std::array<std::uint16_t, 256> table{};
  std::array<bool, 256> has{};
  for (std::size_t i = 0; i < codes.size() && i < cell_offsets.size(); ++i) {
    if (has[codes[i]]) continue;  // the first cell of a character wins
    table[codes[i]] = cell_offsets[i];
    has[codes[i]] = true;
  }
  if (small_to_capital) {
    for (int c = 'a'; c <= 'z'; ++c) {
      const auto capital = static_cast<std::size_t>(c - 'a' + 'A');
      if (!has[static_cast<std::size_t>(c)] && has[capital]) {
        table[static_cast<std::size_t>(c)] = table[capital];
      }
    }
  }
  return table;
}

}  // namespace vgaintro::authoring
