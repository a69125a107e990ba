#include "frame_pixels.hpp"

#include "render/colour.hpp"
#include "render/mode13_scanout.hpp"
#include "render/text_mode.hpp"

namespace vgaintro::web {

void render_frame(const pc::Pc& pc, const render::TextFont& font, RgbaFrame& out) {
  const render::IndexedScreen screen =
      pc.video_mode() == 0x13
          ? render::scan_out_mode13(pc)
          : render::compose_text_mode(render::capture_text_screen(pc), font,
                                      render::blink_phase_at(pc.retrace_waits()));
  const auto colours = render::palette_colours(pc.dac().registers());
  out.width = screen.width;
  out.height = screen.height;
  out.rgba.resize(screen.pixels.size() * 4);
  std::uint8_t* at = out.rgba.data();
  for (const std::uint8_t index : screen.pixels) {
    const render::Rgb c = colours[index];
    at[0] = c.r;
    at[1] = c.g;
    at[2] = c.b;
    at[3] = 0xFF;
    at += 4;
  }
}

}  // namespace vgaintro::web
