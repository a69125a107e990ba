#include "scroller/path_blit.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "image/fields.hpp"
#include "image/layout.hpp"

namespace vgaintro::scroller {

namespace {

constexpr std::uint32_t kWindow = pc::kGraphicsWindowSize;
constexpr std::uint32_t kWindowMask = kWindow - 1;
// Below this a run is stored byte by byte; a call to memcpy costs more than it saves.
constexpr std::uint16_t kShortRun = 16;

// Path points that follow one another on the screen, one byte apart. A hand-drawn path is mostly
// such runs, so each row goes to the screen as a few block copies. Consecutive destinations are
// distinct, so copying a run at once keeps the last-written-wins order of the columns.
struct Run {
  std::uint16_t first_column;
  std::uint16_t length;
  std::uint16_t screen_offset;
};

std::size_t find_runs(std::span<const std::uint8_t> column_offsets, std::uint32_t columns,
                      std::array<Run, kMaxPathWidth>& runs) {
  std::size_t count = 0;
  std::uint16_t previous = 0;
  for (std::uint32_t j = 0; j < columns; ++j) {
    const auto offset =
        static_cast<std::uint16_t>(column_offsets[2 * j] | column_offsets[2 * j + 1] << 8);
    if (j != 0 && offset == static_cast<std::uint16_t>(previous + 1)) {
      ++runs[count - 1].length;
    } else {
      runs[count++] = Run{static_cast<std::uint16_t>(j), 1, offset};
    }
    previous = offset;
  }
  return count;
}

void store_run(std::uint8_t* screen, const std::uint8_t* source, const Run& run,
               std::uint32_t row_offset) {
  const std::uint32_t at = (run.screen_offset + row_offset) & kWindowMask;
  const std::uint8_t* from = source + run.first_column;
  if (run.length < kShortRun) {
    for (std::uint32_t k = 0; k < run.length; ++k) screen[(at + k) & kWindowMask] = from[k];
    return;
  }
  // A run that passes offset 65,535 goes on at the top of the window.
  const std::uint32_t head = std::min<std::uint32_t>(run.length, kWindow - at);
  std::memcpy(screen + at, from, head);
  std::memcpy(screen, from + head, run.length - head);
}

}  // namespace

void blit_path(const image::IntroImage& image, const StripGeometry& strip,
               std::span<std::uint8_t, pc::kGraphicsWindowSize> frame_buffer) {
  if (strip.rows == 0 || strip.path_width == 0) return;
  std::array<Run, kMaxPathWidth> runs;  // filled up to `count` below
  const std::size_t count =
      find_runs(image.span(image::field("column_offset")), strip.path_width, runs);

  const std::uint8_t* source = fields::scroll_buffer.span(image).data();
  std::uint8_t* screen = frame_buffer.data();
  std::uint32_t row_offset = 0;
  for (std::uint32_t r = 0; r < strip.rows; ++r) {
    row_offset =
        (row_offset + static_cast<std::uint16_t>(fields::row_step.get(image, r))) & kWindowMask;
    const std::uint8_t* row = source + strip.row_start(r);
    for (std::size_t i = 0; i < count; ++i) store_run(screen, row, runs[i], row_offset);
  }
}

}  // namespace vgaintro::scroller
