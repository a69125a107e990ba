// One finished frame of the emulated display as the window takes it: the picture it shows and,
// for a picture drawn by parts, which of its rows changed since the window's previous frame.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "pc/pc.hpp"
#include "render/mode13_scanout.hpp"
#include "render/text_mode.hpp"

namespace vgaintro::host::window {

struct DisplayFrame {
  std::uint64_t retrace = 0;  // emulated frame number since power-on
  std::uint8_t mode = pc::kMode03;
  std::array<std::uint8_t, 768> dac{};
  // Mode 13h: the 200 rows of the frame buffer (the raw frame), then, when the start address
  // is not 0, the 200 rows the display reads from it; and the row each scan line shows.
  std::vector<std::uint8_t> rows;
  std::array<std::uint16_t, render::kMode13ScanLines> line_row{};
  // Filled by FrameCapture, one per row of `rows` (else empty): the capture that last changed
  // the row (0: unknown). The next capture into the frame copies only the rows whose serial
  // it holds no longer.
  std::vector<std::uint64_t> row_serial;
  // Mode 03h.
  render::TextScreen text;

  [[nodiscard]] std::span<const std::uint8_t> raw_frame() const {
    return std::span<const std::uint8_t>(rows).first(std::min<std::size_t>(rows.size(), 64000));
  }
  // Mode 13h: the 400 scan lines as the display shows them, a colour index a dot.
  void scan_lines(render::IndexedScreen& out) const;
};

// The whole display into `frame`, without row tracking.
void capture_display_frame(const pc::Pc& pc, DisplayFrame& frame);

// The window's captures, frame after frame: it keeps the rows of the last capture, so each new
// capture compares and copies only what changed (looking only at rows of video memory written
// since), into frames whose rows are copied only where they are older than the capture's.
class FrameCapture {
 public:
  // Captures the display into `frame` and returns true when it shows a picture other than the
  // previous capture that returned true (the frame number aside); when false, `frame` holds
  // only the frame number, mode and colours.
  bool capture(const pc::Pc& pc, DisplayFrame& frame);

 private:
  bool capture_rows(const pc::Pc& pc);
  void copy_rows_into(DisplayFrame& frame) const;

  std::uint64_t serial_ = 0;
  bool have_last_ = false;
  DisplayFrame last_;  // the last picture reported as new, without its rows
  std::vector<std::uint8_t> rows_;
  std::vector<std::uint64_t> row_serial_;
  // The machine (0: none yet) and the moment of its video writes at the last capture of rows,
  // and where in video memory the rows shown from the start address began.
  std::uint64_t looked_machine_ = 0;
  std::uint64_t looked_at_ = 0;
  std::uint32_t looked_view_ = 0;
};

// True when the two frames show the same picture (the frame number aside).
bool same_picture(const DisplayFrame& a, const DisplayFrame& b);

}  // namespace vgaintro::host::window
