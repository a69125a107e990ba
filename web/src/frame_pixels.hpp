// What the display shows now as RGBA bytes for a canvas: in mode 13h the 320 x 400 scan lines,
// in text mode the 720 x 400 dots through the console font, exactly as the headless player's
// screen.png.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/pc.hpp"
#include "render/psf_font.hpp"

namespace vgaintro::web {

struct RgbaFrame {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4, alpha 255
};

// Text mode draws through `font`; the blink phase is that of frame `frame` (the VGA counts
// frames: while the intro runs, its retrace count; after its end the frames go on).
void render_frame(const pc::Pc& pc, const render::TextFont& font, std::uint64_t frame,
                  RgbaFrame& out);

}  // namespace vgaintro::web
