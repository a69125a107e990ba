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

 private:
  std::vector<int> columns_;  // source column of each target column
  int source_width_ = 0, target_width_ = 0;
};

}  // namespace vgaintro::host::window
