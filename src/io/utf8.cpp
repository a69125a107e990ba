/*
 * Converts between UTF-8 bytes and code points by the marker bits of lead and continuation bytes.
 * Decoding reports a fault with length 0 instead of throwing, so a caller that steps by the length
 * must look at the fault first or it stays in place.
 */
#include "io/utf8.hpp"

namespace vgaintro::io {

Utf8Character decode_utf8_at(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {lead, 1, Utf8Fault::none};
  const int extra = (lead & 0xE0) == 0xC0   ? 1
                    : (lead & 0xF0) == 0xE0 ? 2
                    : (lead & 0xF8) == 0xF0 ? 3
                                            : -1;
  if (extra < 0) return {0, 0, Utf8Fault::not_utf8};
  // The last continuation byte sits at `at` + extra: for a text of just E2 82, 0 + 2 >= 2 means
  // truncated.
  if (at + static_cast<std::size_t>(extra) >= text.size()) return {0, 0, Utf8Fault::truncated};
  char32_t c = extra == 1 ? (lead & 0x1Fu) : extra == 2 ? (lead & 0x0Fu) : (lead & 0x07u);
  for (int k = 1; k <= extra; ++k) {
    const unsigned char next = byte(at + static_cast<std::size_t>(k));
    if ((next & 0xC0) != 0x80) return {0, 0, Utf8Fault::not_utf8};
    // Each continuation byte adds six bits: E2 82 AC gives 2h, 82h, then 20ACh.
    c = (c << 6) | (next & 0x3F);
  }
  return {c, 1 + static_cast<std::size_t>(extra), Utf8Fault::none};
}

std::string encode_utf8(char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  const auto unit = [](char32_t bits) { return static_cast<char>(bits); };
  if (c < 0x80) return {unit(c)};
  // U+00E9 becomes C3 A9.
  if (c < 0x800) return {unit(0xC0 | c >> 6), unit(0x80 | (c & 0x3F))};
  if (c < 0x10000)
    return {unit(0xE0 | c >> 12), unit(0x80 | (c >> 6 & 0x3F)), unit(0x80 | (c & 0x3F))};
  return {unit(0xF0 | c >> 18), unit(0x80 | (c >> 12 & 0x3F)), unit(0x80 | (c >> 6 & 0x3F)),
          unit(0x80 | (c & 0x3F))};
}

}  // namespace vgaintro::io
