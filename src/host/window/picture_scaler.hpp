// Nearest-neighbour scaling of the colour indices a mode shows straight into 32-bit window
// pixels, for windows drawn by the processor. Each target pixel takes the source pixel under
// its centre, as host::scale_nearest does.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "host/window/picture_layout.hpp"
#include "render/mode13_scanout.hpp"

namespace vgaintro::host::window {

// A picture as the display reads it: each scan line shows one row of `width` colour indices
// from `rows` (mode 13h shows every memory row on two lines, text mode each dot row once).
struct RowPicture {
  int width = 0;
  int height = 0;  // scan lines
  const std::uint8_t* rows = nullptr;
  int row_count = 0;
  const std::uint16_t* line_row = nullptr;  // the row each scan line shows, `height` of them
};

// The scan lines of a row picture, one index per dot.
render::IndexedScreen scan_lines_of(const RowPicture& picture);

class PictureScaler {
 public:
  // Writes `picture` into the `width` x `height` pixels at `target` (row pitch in pixels), with
  // `colours` the pixel value of each index.
  void scale(const RowPicture& picture, const std::array<std::uint32_t, 256>& colours,
             std::uint32_t* target, int pitch, int width, int height);

  struct RowSpan {
    int first = 0, count = 0;  // target rows
  };
  // As scale, but for a target that still holds the previous call's picture: writes only the
  // rows whose scan line shows other colours now, and returns them. `everything` redraws all
  // (after the target was cleared or resized).
  const std::vector<RowSpan>& scale_changes(const RowPicture& picture,
                                            const std::array<std::uint32_t, 256>& colours,
                                            std::uint32_t* target, int pitch, int width, int height,
                                            bool everything);

 private:
  void prepare_columns(int source_width, int width);
  void draw_rows(const RowPicture& picture, const std::array<std::uint32_t, 256>& colours,
                 std::uint32_t* target, int pitch, int width, int height, bool only_dirty);

  std::vector<int> columns_;  // how many target columns each source column covers
  int source_width_ = 0, target_width_ = 0, target_height_ = 0;
  bool runs_of_one_or_two_ = false;
  // What the target holds: the rows, the row of each line, the colours.
  std::vector<std::uint8_t> previous_rows_;
  std::vector<std::uint16_t> previous_line_row_;
  std::array<std::uint32_t, 256> previous_colours_{};
  std::vector<char> row_dirty_, line_dirty_;
  // The colours each row of previous_rows_ uses, 256 bits per row.
  std::vector<std::array<std::uint64_t, 4>> row_colours_;
  std::vector<RowSpan> spans_;
};

}  // namespace vgaintro::host::window
