#include "host/window/display_frame.hpp"

#include <algorithm>
#include <cstring>

#include "pc/video_timing.hpp"

namespace vgaintro::host::window {

namespace {
constexpr std::size_t kRowBytes = render::kMode13Width;
constexpr std::size_t kRawFrameBytes = kRowBytes * render::kMode13Rows;

void fill_line_rows(std::uint16_t start, std::uint16_t compare,
                    std::array<std::uint16_t, render::kMode13ScanLines>& line_row) {
  const std::uint16_t start_rows = start == 0 ? 0 : 200;
  for (int y = 0; y < render::kMode13ScanLines; ++y) {
    // As render::mode13_line_offset reads them: from the start address up to and on the line
    // compare, from the frame buffer's first row after it.
    line_row[static_cast<std::size_t>(y)] = y <= compare
                                                ? static_cast<std::uint16_t>(start_rows + y / 2)
                                                : static_cast<std::uint16_t>((y - compare - 1) / 2);
  }
}

}  // namespace

void DisplayFrame::scan_lines(render::IndexedScreen& out) const {
  out.width = render::kMode13Width;
  out.height = render::kMode13ScanLines;
  out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
  const std::size_t row_count = rows.size() / kRowBytes;
  for (std::size_t y = 0; y < line_row.size(); ++y) {
    auto line = out.pixels.begin() + static_cast<std::ptrdiff_t>(y * kRowBytes);
    if (line_row[y] < row_count) {
      std::copy_n(rows.begin() + static_cast<std::ptrdiff_t>(line_row[y] * kRowBytes), kRowBytes,
                  line);
    } else {
      std::fill_n(line, kRowBytes, std::uint8_t{0});  // no rows captured (yet)
    }
  }
}

void capture_display_frame(const pc::Pc& pc, DisplayFrame& frame) {
  frame.retrace = pc.dot_clock() / pc::kDotsPerFrame;
  frame.mode = pc.video_mode();
  std::ranges::copy(pc.dac().registers(), frame.dac.begin());
  frame.row_serial.clear();
  if (frame.mode != pc::kMode13) {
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
  fill_line_rows(start, compare, frame.line_row);
}

bool FrameCapture::capture(const pc::Pc& pc, DisplayFrame& frame) {
  ++serial_;
  frame.retrace = pc.dot_clock() / pc::kDotsPerFrame;
  frame.mode = pc.video_mode();
  std::ranges::copy(pc.dac().registers(), frame.dac.begin());
  bool changed = !have_last_ || frame.mode != last_.mode || frame.dac != last_.dac;
  if (frame.mode != pc::kMode13) {
    frame.text = render::capture_text_screen(pc);
    changed = changed || !same_picture(frame, last_);
    if (changed) {
      last_.mode = frame.mode;
      last_.dac = frame.dac;
      last_.retrace = frame.retrace;
      last_.text = frame.text;
    }
  } else {
    changed = capture_rows(pc) || changed;
    fill_line_rows(pc.crtc().start_address(), pc.crtc().line_compare(), frame.line_row);
    changed = changed || frame.line_row != last_.line_row;
    if (changed) {
      last_.mode = frame.mode;
      last_.dac = frame.dac;
      last_.retrace = frame.retrace;
      last_.line_row = frame.line_row;
      copy_rows_into(frame);
    }
  }
  have_last_ = true;
  return changed;
}

// Brings the kept rows up to date with video memory; true when any changed. Only the rows whose
// lines of video memory were written since the last capture of the same machine are compared.
bool FrameCapture::capture_rows(const pc::Pc& pc) {
  const auto vram = pc.video_memory();
  const pc::VideoWrites& writes = pc.video_writes();
  const bool same_machine = looked_machine_ == writes.machine();
  const std::uint16_t start = pc.crtc().start_address();
  const std::size_t row_count = start == 0 ? 200 : 400;
  rows_.resize(row_count * kRowBytes);
  row_serial_.resize(row_count, 0);
  const std::uint32_t at = start == 0 ? 0 : render::mode13_line_offset(0, start, 0);
  // The rows shown from the start address hold what they held only where it stayed.
  const bool same_view = same_machine && at == looked_view_;
  std::array<std::uint8_t, kRowBytes> wrapped{};
  bool changed = false;
  for (std::size_t r = 0; r < row_count; ++r) {
    // The memory shown from the start address wraps at the end of video memory.
    const std::size_t offset = r < 200 ? r * kRowBytes : (at + (r - 200) * kRowBytes) % vram.size();
    // The frame buffer's rows are lines of video memory.
    static_assert(kRowBytes == pc::VideoWrites::kLineBytes);
    const bool unwritten = r < 200
                               ? same_machine && !writes.line_written_after(r, looked_at_)
                               : same_view && !writes.written_after(offset, kRowBytes, looked_at_);
    if (unwritten && row_serial_[r] != 0) continue;
    const std::uint8_t* source = vram.data() + offset;
    if (offset + kRowBytes > vram.size()) {
      const std::size_t first = vram.size() - offset;
      std::copy_n(source, first, wrapped.begin());
      std::copy_n(vram.begin(), kRowBytes - first,
                  wrapped.begin() + static_cast<std::ptrdiff_t>(first));
      source = wrapped.data();
    }
    std::uint8_t* kept = rows_.data() + r * kRowBytes;
    if (row_serial_[r] != 0 && std::memcmp(source, kept, kRowBytes) == 0) continue;
    std::memcpy(kept, source, kRowBytes);
    row_serial_[r] = serial_;
    changed = true;
  }
  looked_machine_ = writes.machine();
  looked_at_ = writes.now();
  looked_view_ = at;
  // A change of layout (400 rows or 200) changes line_row as well.
  return changed;
}

// Rows the frame holds at the same serial are already the same.
void FrameCapture::copy_rows_into(DisplayFrame& frame) const {
  const std::size_t row_count = row_serial_.size();
  if (frame.row_serial.size() != frame.rows.size() / kRowBytes) {
    frame.row_serial.clear();  // rows not tracked: all unknown
  }
  frame.rows.resize(rows_.size());
  frame.row_serial.resize(row_count, 0);
  for (std::size_t r = 0; r < row_count; ++r) {
    if (frame.row_serial[r] == row_serial_[r]) continue;
    std::memcpy(frame.rows.data() + r * kRowBytes, rows_.data() + r * kRowBytes, kRowBytes);
    frame.row_serial[r] = row_serial_[r];
  }
}

bool same_picture(const DisplayFrame& a, const DisplayFrame& b) {
  if (a.mode != b.mode || a.dac != b.dac) return false;
  if (a.mode != pc::kMode13) {
    return a.text.cells == b.text.cells && a.text.cursor_location == b.text.cursor_location &&
           a.text.cursor_start == b.text.cursor_start && a.text.cursor_end == b.text.cursor_end &&
           // the blink phases
           a.retrace / 8 % 2 == b.retrace / 8 % 2 && a.retrace / 16 % 2 == b.retrace / 16 % 2;
  }
  return a.line_row == b.line_row && a.rows == b.rows;
}

}  // namespace vgaintro::host::window
