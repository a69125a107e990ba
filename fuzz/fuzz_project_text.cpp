// The text inputs of a project from untrusted bytes: the message markup (parsed, and what parses
// spelled and parsed again to the same bytes), and the closing screen as ANSI art and as text.
#include <cstdint>
#include <cstdlib>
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
  (void)authoring::screen_from_ansi({data, size});
  try {
    (void)authoring::screen_from_text(text, 0x07);
  } catch (const authoring::ScreenTextError&) {
  }
  return 0;
}
