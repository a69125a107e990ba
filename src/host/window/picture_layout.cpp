/*
 * Integer arithmetic that sizes the window and places the picture in it, keeping no state between
 * calls. The scale search tries its candidates through initial_window_size, so both agree on a
 * window's size.
 */
#include "host/window/picture_layout.hpp"

#include <algorithm>

namespace vgaintro::host::window {

namespace {

// An odd leftover pixel goes to the right or bottom: 640 in 641 gives x = 0.
PictureRect centred(int window_width, int window_height, int width, int height) {
  return PictureRect{(window_width - width) / 2, (window_height - height) / 2, width, height};
}

}  // namespace

PictureRect picture_rect(int window_width, int window_height, PictureSize picture, Aspect aspect) {
  // Also keeps zero out of the divisors below, which are the picture's own sides when pixels are
  // square.
  if (window_width <= 0 || window_height <= 0 || picture.columns <= 0 || picture.rows <= 0) {
    return PictureRect{};
  }
  // long long, so the products below are not computed in int.
  const long long across = aspect == Aspect::four_by_three ? 4 : picture.columns;
  const long long down = aspect == Aspect::four_by_three ? 3 : picture.rows;
  // Rounded to the nearest pixel on the axis that does not fill the window.
  if (window_width * down >= window_height * across) {
    // Half the divisor is added first: 1000 x 500 at 4:3 gives 4003 / 6 = 667, at x = 166.
    const auto width = static_cast<int>((2 * window_height * across + down) / (2 * down));
    return centred(window_width, window_height, std::min(width, window_width), window_height);
  }
  const auto height = static_cast<int>((2 * window_width * down + across) / (2 * across));
  return centred(window_width, window_height, window_width, std::min(height, window_height));
}

int largest_fitting_scale(int wanted, Aspect aspect, WindowSize usable) {
  int scale = std::clamp(wanted, 1, 16);
  while (scale > 1) {
    const WindowSize size = initial_window_size(scale, aspect);
    // Wanting 5 at 4:3 in 1920 x 1080, 1600 x 1200 is too tall, so 4 (1280 x 960) is returned.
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
