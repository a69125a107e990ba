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
  const std::uint16_t start = pc.crtc().start_address();
  const std::uint16_t compare = pc.crtc().line_compare();
  frame.rows.resize(start == 0 ? kRawFrameBytes : 2 * kRawFrameBytes);
  std::copy_n(vram.begin(), kRawFrameBytes, frame.rows.begin());
  if (start != 0) {
    // The memory shown from the start address, wrapping at the end of video memory.
    const std::uint32_t at = render::mode13_line_offset(0, start, compare);
    const std::size_t first = std::min<std::size_t>(kRawFrameBytes, vram.size() - at);
    std::copy_n(vram.begin() + at, first, frame.rows.begin() + kRawFrameBytes);
    std::copy_n(vram.begin(), kRawFrameBytes - first,
                frame.rows.begin() + static_cast<std::ptrdiff_t>(kRawFrameBytes + first));
  }
  const std::uint16_t start_rows = start == 0 ? 0 : 200;
  for (int y = 0; y < render::kMode13ScanLines; ++y) {
    // As render::mode13_line_offset reads them: from the start address up to and on the line
    // compare, from the frame buffer's first row after it.
    frame.line_row[static_cast<std::size_t>(y)] =
        y <= compare ? static_cast<std::uint16_t>(start_rows + y / 2)
                     : static_cast<std::uint16_t>((y - compare - 1) / 2);
  }
}

bool same_picture(const DisplayFrame& a, const DisplayFrame& b) {
  if (a.mode != b.mode || a.closing != b.closing || a.dac != b.dac) return false;
  if (a.mode != kGraphicsMode) {
    return a.text.cells == b.text.cells && a.text.cursor_location == b.text.cursor_location &&
           a.text.cursor_start == b.text.cursor_start && a.text.cursor_end == b.text.cursor_end &&
           // the blink phases
           a.retrace / 8 % 2 == b.retrace / 8 % 2 && a.retrace / 16 % 2 == b.retrace / 16 % 2;
  }
  return a.line_row == b.line_row && a.rows == b.rows;
}

}  // namespace vgaintro::host::window
