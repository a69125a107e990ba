/*
 * Turns the character and attribute bytes of the captured text screen into cells with final
 * colours, so the page needs neither palette nor attribute decoding.
 */
#include "text_cells.hpp"

#include "pc/default_palettes.hpp"
#include "render/colour.hpp"
#include "render/cp437.hpp"

namespace vgaintro::web {

namespace {
std::uint32_t packed(render::Rgb c) {
  return static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 | c.b;
}
}  // namespace

TextCells text_cells(const pc::Pc& pc) {
  const render::TextScreen screen = render::capture_text_screen(pc);
  const auto colours = render::palette_colours(pc.dac().registers());
  TextCells out{};
  for (std::size_t i = 0; i < out.size(); ++i) {
    const std::uint8_t ch = screen.cells[2 * i];
    const std::uint8_t attr = screen.cells[2 * i + 1];
    out[i].code_point = render::cp437_to_unicode(ch);
    // An attribute selects a DAC register through the table, not a colour directly. 9Fh gives
    // foreground 15, background 1 and blinking; bit 7 is masked out of the background.
    out[i].foreground = packed(colours[pc::kTextColourRegisters[attr & 0x0F]]);
    out[i].background = packed(colours[pc::kTextColourRegisters[(attr >> 4) & 0x07]]);
    out[i].blinks = (attr & 0x80) ? 1 : 0;
  }
  return out;
}

}  // namespace vgaintro::web
