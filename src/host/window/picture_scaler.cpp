#include "host/window/picture_scaler.hpp"

#include <cstring>

namespace vgaintro::host::window {

void PictureScaler::scale(const render::IndexedScreen& picture,
                          const std::array<std::uint32_t, 256>& colours, std::uint32_t* target,
                          int pitch, int width, int height) {
  if (width <= 0 || height <= 0 || picture.width <= 0 || picture.height <= 0) return;
  if (source_width_ != picture.width || target_width_ != width) {
    columns_.resize(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) {
      columns_[static_cast<std::size_t>(x)] =
          static_cast<int>((2LL * x + 1) * picture.width / (2LL * width));
    }
    source_width_ = picture.width;
    target_width_ = width;
  }
  const std::uint8_t* previous_line = nullptr;
  const std::uint32_t* previous_row = nullptr;
  for (int y = 0; y < height; ++y) {
    const int sy = static_cast<int>((2LL * y + 1) * picture.height / (2LL * height));
    const std::uint8_t* line = picture.pixels.data() + static_cast<std::size_t>(sy) *
                                                           static_cast<std::size_t>(picture.width);
    std::uint32_t* row = target + static_cast<std::ptrdiff_t>(y) * pitch;
    // Mode 13h shows every memory row on two scan lines: a line like the one above gives the
    // same pixels.
    if (previous_row != nullptr &&
        (line == previous_line ||
         std::memcmp(line, previous_line, static_cast<std::size_t>(picture.width)) == 0)) {
      std::memcpy(row, previous_row, static_cast<std::size_t>(width) * sizeof(std::uint32_t));
    } else {
      for (int x = 0; x < width; ++x) row[x] = colours[line[columns_[static_cast<std::size_t>(x)]]];
    }
    previous_line = line;
    previous_row = row;
  }
}

}  // namespace vgaintro::host::window
