/*
 * Picks the picture by the video mode at the moment of the call: mode 13h is scanned out, and
 * every other mode is composed as text.
 */
#include "render/displayed_screen.hpp"

#include <string>

#include "render/text_mode.hpp"

namespace vgaintro::render {

namespace {

const TextFont& console_font() {
  // A load that throws leaves the static uninitialised, so the next call tries again.
  static const TextFont font = [] {
    try {
      return load_psf(kDefaultFontPath);
    } catch (const FontError& e) {
      throw FontError(std::string("the text screen cannot be drawn without its font: ") + e.what() +
                      " (Debian's console-data package installs it)");
    }
  }();
  return font;
}

}  // namespace

IndexedScreen displayed_screen(const pc::Pc& pc, std::uint64_t frame, const TextFont& font) {
  if (pc.video_mode() == pc::kMode13) return scan_out_mode13(pc);
  return compose_text_mode(capture_text_screen(pc), font, blink_phase_at(frame));
}

IndexedScreen displayed_screen(const pc::Pc& pc, std::uint64_t frame) {
  // Tested before console_font() is called, so mode 13h needs no font file.
  if (pc.video_mode() == pc::kMode13) return scan_out_mode13(pc);
  return displayed_screen(pc, frame, console_font());
}

}  // namespace vgaintro::render
