#include "frame_pixels.hpp"

#include <array>

#include "render/colour.hpp"
#include "render/mode13_scanout.hpp"
#include "render/text_mode.hpp"

namespace vgaintro::web {

namespace {

// The DAC's colours as canvas pixels: R, G, B, A in memory order (little-endian words).
std::array<std::uint32_t, 256> rgba_palette(const pc::Pc& pc) {
  const auto colours = render::palette_colours(pc.dac().registers());
  std::array<std::uint32_t, 256> out{};
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = 0xFF000000u | static_cast<std::uint32_t>(colours[i].b) << 16 |
             static_cast<std::uint32_t>(colours[i].g) << 8 | colours[i].r;
  }
  return out;
}

void store(std::uint8_t* at, std::uint32_t rgba) {
  at[0] = static_cast<std::uint8_t>(rgba);
  at[1] = static_cast<std::uint8_t>(rgba >> 8);
  at[2] = static_cast<std::uint8_t>(rgba >> 16);
  at[3] = static_cast<std::uint8_t>(rgba >> 24);
}

}  // namespace

void render_frame(const pc::Pc& pc, const render::TextFont& font, std::uint64_t frame,
                  RgbaFrame& out) {
  const auto palette = rgba_palette(pc);
  if (pc.video_mode() == pc::kMode13) {
    // Scanned out here line by line rather than through an indexed screen: this runs at the
    // display's rate, so it writes the canvas pixels directly.
    out.width = render::kMode13Width;
    out.height = render::kMode13ScanLines;
    out.rgba.resize(static_cast<std::size_t>(out.width * out.height * 4));
    const auto vram = pc.video_memory();
    const auto& crtc = pc.crtc();
    std::uint8_t* at = out.rgba.data();
    for (int y = 0; y < out.height; ++y) {
      std::uint32_t offset =
          render::mode13_line_offset(y, crtc.start_address(), crtc.line_compare());
      for (int x = 0; x < out.width; ++x, at += 4) {
        store(at, palette[vram[offset]]);
        offset = (offset + 1) % pc::kVideoMemorySize;
      }
    }
    return;
  }
  const render::IndexedScreen screen = render::compose_text_mode(
      render::capture_text_screen(pc), font, render::blink_phase_at(frame));
  out.width = screen.width;
  out.height = screen.height;
  out.rgba.resize(screen.pixels.size() * 4);
  std::uint8_t* at = out.rgba.data();
  for (const std::uint8_t index : screen.pixels) {
    store(at, palette[index]);
    at += 4;
  }
}

}  // namespace vgaintro::web
