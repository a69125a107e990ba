#include "collection/entry_names.hpp"

#include <cstdint>
#include <cstdio>

#include "io/utf8.hpp"
#include "render/cp437.hpp"

namespace vgaintro::collection {

namespace {

void append_shown(std::string& out, char32_t c) {
  if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) {
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned>(c));
    out += escaped;
  } else {
    render::append_utf8(out, c);
  }
}

std::string shown_cp437_name(std::string_view raw) {
  std::string out;
  // Bytes below 80h are ASCII in code page 437 as well (its pictures for the control bytes
  // show only on the VGA's screen, never in a file name).
  for (const char byte : raw) {
    const auto b = static_cast<std::uint8_t>(byte);
    append_shown(out, b < 0x80 ? static_cast<char32_t>(b) : render::cp437_to_unicode(b));
  }
  return out;
}

}  // namespace

std::string shown_entry_name(std::string_view raw) {
  std::string out;
  for (std::size_t at = 0; at < raw.size();) {
    const io::Utf8Character c = io::decode_utf8_at(raw, at);
    // One byte that is no UTF-8 makes the whole name a DOS one.
    if (c.fault != io::Utf8Fault::none) return shown_cp437_name(raw);
    append_shown(out, c.value);
    at += c.length;
  }
  return out;
}

std::string shown_file_name(std::string_view raw) {
  std::string out;
  for (const char byte : raw) {
    const auto b = static_cast<std::uint8_t>(byte);
    if (b < 0x20 || b == 0x7F) {
      append_shown(out, b);
    } else {
      out += byte;
    }
  }
  return out;
}

}  // namespace vgaintro::collection
