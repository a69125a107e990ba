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

class PictureScaler {
 public:
  // Writes `picture` into the `rect.width` x `rect.height` pixels at `target` (row pitch in
  // pixels), with `colours` the pixel value of each index.
  void scale(const render::IndexedScreen& picture, const std::array<std::uint32_t, 256>& colours,
             std::uint32_t* target, int pitch, int width, int height);

  struct RowSpan {
    int first = 0, count = 0;  // target rows
  };
  // As scale, but for a target that still holds the previous call's picture: writes only the
  // rows whose source line shows other colours now, and returns them. `everything` redraws all
  // (after the target was cleared or resized).
  const std::vector<RowSpan>& scale_changes(const render::IndexedScreen& picture,
                                            const std::array<std::uint32_t, 256>& colours,
                                            std::uint32_t* target, int pitch, int width, int height,
                                            bool everything);

 private:
  void prepare_columns(int source_width, int width);
  void draw_rows(const render::IndexedScreen& picture,
                 const std::array<std::uint32_t, 256>& colours, std::uint32_t* target, int pitch,
                 int width, int height, const std::vector<char>* dirty_lines);

  render::IndexedScreen previous_;
  std::array<std::uint32_t, 256> previous_colours_{};
  std::vector<char> dirty_;
  std::vector<RowSpan> spans_;

  std::vector<int> columns_;  // how many target columns each source column covers
  int source_width_ = 0, target_width_ = 0;
};

}  // namespace vgaintro::host::window
