#include "host/window/display_frame.hpp"

#include <algorithm>

#include "pc/video_timing.hpp"

namespace vgaintro::host::window {

namespace {
constexpr std::uint8_t kGraphicsMode = 0x13;
constexpr std::size_t kRawFrameBytes = 320 * 200;
}  // namespace

void capture_display_frame(const pc::Pc& pc, DisplayFrame& frame) {
  frame.retrace = pc.dot_clock() / pc::kDotsPerFrame;
  frame.mode = pc.video_mode();
  frame.closing = false;
  std::ranges::copy(pc.dac().registers(), frame.dac.begin());
  if (frame.mode != kGraphicsMode) {
    frame.text = render::capture_text_screen(pc);
    return;
  }
  const auto vram = pc.video_memory();
  auto& lines = frame.scan_lines;
  lines.width = render::kMode13Width;
  lines.height = render::kMode13ScanLines;
  lines.pixels.resize(static_cast<std::size_t>(lines.width * lines.height));
  const std::uint16_t start = pc.crtc().start_address();
  const std::uint16_t compare = pc.crtc().line_compare();
  for (int y = 0; y < lines.height; ++y) {
    const std::uint32_t at = render::mode13_line_offset(y, start, compare);
    auto* out = lines.pixels.data() + static_cast<std::size_t>(y * lines.width);
    const std::size_t first = std::min<std::size_t>(render::kMode13Width, vram.size() - at);
    std::copy_n(vram.begin() + at, first, out);
    std::copy_n(vram.begin(), render::kMode13Width - first, out + first);  // wraps at 256 KB
  }
  frame.raw_frame.assign(vram.begin(), vram.begin() + kRawFrameBytes);
}

bool same_picture(const DisplayFrame& a, const DisplayFrame& b) {
  if (a.mode != b.mode || a.closing != b.closing || a.dac != b.dac) return false;
  if (a.mode != kGraphicsMode) {
    return a.text.cells == b.text.cells && a.text.cursor_location == b.text.cursor_location &&
           a.text.cursor_start == b.text.cursor_start && a.text.cursor_end == b.text.cursor_end &&
           // the blink phases
           a.retrace / 8 % 2 == b.retrace / 8 % 2 && a.retrace / 16 % 2 == b.retrace / 16 % 2;
  }
  return a.scan_lines.pixels == b.scan_lines.pixels && a.raw_frame == b.raw_frame;
}

}  // namespace vgaintro::host::window
