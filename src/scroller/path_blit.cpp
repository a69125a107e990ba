#include "scroller/path_blit.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "image/fields.hpp"
#include "image/layout.hpp"

namespace vgaintro::scroller {

namespace {

constexpr std::uint32_t kWindow = pc::kGraphicsWindowSize;
constexpr std::uint32_t kWindowMask = kWindow - 1;

// Path points that follow one another on the screen, one byte apart. A hand-drawn path is mostly
// such runs, so each row goes to the screen as a few block copies. Consecutive destinations are
// distinct, so copying a run at once keeps the last-written-wins order of the columns.
struct Run {
  std::uint16_t first_column;
  std::uint16_t length;
  std::uint16_t screen_offset;
};

// The first `count` words of a little-endian word field, count <= N and within the field.
template <std::size_t N>
std::array<std::uint16_t, N> load_words(std::span<const std::uint8_t> bytes, std::uint32_t count) {
  std::array<std::uint16_t, N> words;  // the first `count` are filled
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(words.data(), bytes.data(), 2 * count);
  } else {
    for (std::uint32_t j = 0; j < count; ++j) {
      words[j] = static_cast<std::uint16_t>(bytes[2 * j] | bytes[2 * j + 1] << 8);
    }
  }
  return words;
}

// The first column from `from` on whose point does not follow its left neighbour's by one
// byte. The path is scanned every frame (nothing keeps it between frames), so the scan compares
// four 16-bit points at once, adding 1 to each lane without carries between lanes.
std::uint32_t next_break(const std::array<std::uint16_t, kMaxPathWidth>& offsets,
                         std::uint32_t from, std::uint32_t columns) {
  constexpr std::uint64_t kLaneTops = 0x8000'8000'8000'8000;
  constexpr std::uint64_t kLaneOnes = 0x0001'0001'0001'0001;
  std::uint32_t j = from;
  for (; j + 4 <= columns; j += 4) {
    std::uint64_t previous = 0;
    std::uint64_t current = 0;
    std::memcpy(&previous, &offsets[j - 1], sizeof previous);
    std::memcpy(&current, &offsets[j], sizeof current);
    const std::uint64_t following = ((previous & ~kLaneTops) + kLaneOnes) ^ (previous & kLaneTops);
    if (current != following) break;
  }
  for (; j < columns; ++j) {
    if (offsets[j] != static_cast<std::uint16_t>(offsets[j - 1] + 1)) return j;
  }
  return columns;
}

std::size_t find_runs(const std::array<std::uint16_t, kMaxPathWidth>& offsets,
                      std::uint32_t columns, std::array<Run, kMaxPathWidth>& runs) {
  std::size_t count = 0;
  for (std::uint32_t first = 0; first < columns;) {
    const std::uint32_t end = next_break(offsets, first + 1, columns);
    runs[count++] = Run{static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(end - first),
                        offsets[first]};
    first = end;
  }
  return count;
}

// A copy of n bytes (half <= n <= 2 * half) as two stores of `half` bytes, the second ending
// where the run ends; where they overlap both write the same bytes.
template <std::uint32_t half>
void copy_pair(std::uint8_t* to, const std::uint8_t* from, std::uint32_t n) {
  std::memcpy(to, from, half);
  std::memcpy(to + n - half, from + n - half, half);
}

// Runs of a hand-drawn path have lengths that vary from one run to the next, so a byte loop
// mispredicts its end at every run. Short runs are written instead as two fixed-size stores, the
// second overlapping the first; only long ones go to the library's copy.
void store_run(std::uint8_t* screen, const std::uint8_t* row, const Run& run,
               std::uint32_t row_offset) {
  const std::uint32_t at = (run.screen_offset + row_offset) & kWindowMask;
  const std::uint8_t* from = row + run.first_column;
  const std::uint32_t n = run.length;
  if (at + n > kWindow) {
    // A run that passes offset 65,535 goes on at the top of the window.
    for (std::uint32_t k = 0; k < n; ++k) screen[(at + k) & kWindowMask] = from[k];
    return;
  }
  std::uint8_t* to = screen + at;
  if (n > 64) {
    std::memcpy(to, from, n);
  } else if (n >= 32) {
    copy_pair<32>(to, from, n);
  } else if (n >= 16) {
    copy_pair<16>(to, from, n);
  } else if (n >= 8) {
    copy_pair<8>(to, from, n);
  } else if (n >= 4) {
    copy_pair<4>(to, from, n);
  } else if (n >= 2) {
    copy_pair<2>(to, from, n);
  } else {
    to[0] = from[0];
  }
}

}  // namespace

void blit_path(const image::IntroImage& image, const StripGeometry& strip,
               pc::Pc::MarkedFrameBuffer frame_buffer) {
  if (strip.rows == 0 || strip.path_width == 0) return;
  const auto offsets =
      load_words<kMaxPathWidth>(image.span(image::field("column_offset")), strip.path_width);
  std::array<Run, kMaxPathWidth> runs;  // filled up to `count` below
  const std::size_t count = find_runs(offsets, strip.path_width, runs);
  // The bytes a row writes lie within [low, high) moved by the row's offset (a run may pass the
  // window's end: high is then beyond it).
  std::uint32_t low = kWindow, high = 0;
  for (std::size_t i = 0; i < count; ++i) {
    low = std::min<std::uint32_t>(low, runs[i].screen_offset);
    high = std::max<std::uint32_t>(high, runs[i].screen_offset + runs[i].length);
  }

  // rows <= 50, the entries of row_step; an i16 step added modulo 65,536 is its u16 pattern.
  const auto steps = load_words<kMaxStripRows>(image.span(image::field("row_step")), strip.rows);
  const std::uint8_t* source = fields::scroll_buffer.span(image).data();
  std::uint8_t* screen = frame_buffer.bytes.data();
  std::uint32_t row_offset = 0, lowest_row = kWindowMask, highest_row = 0;
  for (std::uint32_t r = 0; r < strip.rows; ++r) {
    row_offset = (row_offset + steps[r]) & kWindowMask;
    const std::uint8_t* row = source + strip.row_start(r);
    for (std::size_t i = 0; i < count; ++i) store_run(screen, row, runs[i], row_offset);
    lowest_row = std::min(lowest_row, row_offset);
    highest_row = std::max(highest_row, row_offset);
  }
  // One mark for the frame, the rows mostly being neighbouring lines: all of the window where
  // a row's bytes pass its end.
  if (high + highest_row > kWindow) {
    frame_buffer.writes.mark(0, kWindow);
  } else {
    frame_buffer.writes.mark(low + lowest_row, high + highest_row - (low + lowest_row));
  }
}

}  // namespace vgaintro::scroller
