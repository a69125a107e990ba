// The text inputs of a project from untrusted bytes: the message markup (parsed, and what parses
// spelled and parsed again to the same bytes; colours by value chosen from entries that hold them),
// and the closing screen as ANSI art and as text.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "authoring/closing_screen.hpp"
#include "authoring/glyph_codes.hpp"
#include "image/message_markup.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vgaintro;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const auto parsed = image::markup::parse_markup(text, authoring::cp437_code);
    std::string spelled;
    std::size_t at = 0;
    while (at < parsed.bytes.size()) {
      std::size_t used = 0;
      spelled += image::markup::spell_text(std::span(parsed.bytes).subspan(at), &used);
      if (used == 0) std::abort();  // every parsed byte can be spelled
      at += used;
    }
    if (image::markup::parse_markup(spelled, authoring::cp437_code).bytes != parsed.bytes) {
      std::abort();
    }
  } catch (const image::markup::MarkupError&) {
  }
  // Colours by value over a palette that holds each of eight reds many times over.
  const image::markup::ColourLookup eight_reds = [](image::markup::Rgb8 rgb,
                                                    int from) -> std::optional<std::uint8_t> {
    if (rgb[1] != 0 || rgb[2] != 0) return std::nullopt;
    for (int i = from; i < 256; ++i) {
      if (i % 8 == rgb[0] % 8) return static_cast<std::uint8_t>(i);
    }
    return std::nullopt;
  };
  try {
    const auto parsed = image::markup::parse_markup(text, authoring::cp437_code, eight_reds);
    for (const image::markup::ColourChoice& c : parsed.colours) {
      if (c.index % 8 != c.rgb[0] % 8 || c.offset >= size) std::abort();
    }
  } catch (const image::markup::MarkupError&) {
  }
  (void)authoring::screen_from_ansi({data, size});
  try {
    (void)authoring::screen_from_text(text, 0x07);
  } catch (const authoring::ScreenTextError&) {
  }
  return 0;
}
