// Characters of a project's texts as glyph codes: the code page 437 byte that shows them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vgaintro::authoring {

// The CP437 byte of a Unicode character; nullopt when code page 437 has none. U+0000 and the
// ASCII control characters other than those CP437 shows as pictures have none.
std::optional<std::uint8_t> cp437_code(char32_t c);

// The characters of a UTF-8 string; nullopt when it is not valid UTF-8.
std::optional<std::vector<char32_t>> utf8_characters(std::string_view text);

// The table from glyph code to sheet offset: each character's code takes its cell; a small
// letter the font lacks takes its capital's cell when `small_to_capital`; every other code 0.
std::array<std::uint16_t, 256> glyph_table(const std::vector<std::uint8_t>& codes,
                                           const std::vector<std::uint16_t>& cell_offsets,
                                           bool small_to_capital);

}  // namespace vgaintro::authoring
