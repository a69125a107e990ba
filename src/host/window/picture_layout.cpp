#include "host/window/picture_layout.hpp"

#include <algorithm>

namespace vgaintro::host::window {

namespace {

PictureRect centred(int window_width, int window_height, int width, int height) {
  return PictureRect{(window_width - width) / 2, (window_height - height) / 2, width, height};
}

}  // namespace

PictureRect picture_rect(int window_width, int window_height, PictureSize picture, Aspect aspect) {
  if (window_width <= 0 || window_height <= 0 || picture.columns <= 0 || picture.rows <= 0) {
    return PictureRect{};
  }
  if (aspect == Aspect::four_by_three) {
    const int room = std::min(window_height, window_width * 3 / 4);
    int height = room / picture.rows * picture.rows;
    if (height == 0) height = room;
    const int width = std::min(window_width, (height * 4 + 1) / 3);
    return centred(window_width, window_height, width, height);
  }
  const int scale = std::min(window_width / picture.columns, window_height / picture.rows);
  if (scale >= 1) {
    return centred(window_width, window_height, picture.columns * scale, picture.rows * scale);
  }
  // Smaller than the picture itself: the largest fit that keeps the pixels square.
  const long long across = static_cast<long long>(window_height) * picture.columns;
  const long long down = static_cast<long long>(window_width) * picture.rows;
  if (across <= down) {
    return centred(window_width, window_height, static_cast<int>(across / picture.rows),
                   window_height);
  }
  return centred(window_width, window_height, window_width,
                 static_cast<int>(down / picture.columns));
}

int largest_fitting_scale(int wanted, Aspect aspect, WindowSize usable) {
  int scale = std::clamp(wanted, 1, 16);
  while (scale > 1) {
    const WindowSize size = initial_window_size(scale, aspect);
    if (size.width <= usable.width && size.height <= usable.height) break;
    --scale;
  }
  return scale;
}

WindowSize initial_window_size(int scale, Aspect aspect) {
  scale = std::clamp(scale, 1, 16);
  return aspect == Aspect::four_by_three ? WindowSize{320 * scale, 240 * scale}
                                         : WindowSize{320 * scale, 200 * scale};
}

}  // namespace vgaintro::host::window
