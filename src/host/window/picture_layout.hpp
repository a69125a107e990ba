// Where the picture goes in the window: centred, letterboxed, at 4:3 or with square pixels.
#pragma once

#include "host/window/window_player.hpp"
#include "render/mode13_scanout.hpp"

namespace vgaintro::host::window {

struct PictureRect {
  int x = 0, y = 0, width = 0, height = 0;
  friend constexpr bool operator==(PictureRect, PictureRect) = default;
};

// The picture a mode shows: `columns` x `rows` distinct pixels (mode 13h: 320 x 200, each row
// on two scan lines; text mode: 720 x 400).
struct PictureSize {
  int columns = 0;
  int rows = 0;
};

inline constexpr PictureSize kMode13Picture{render::kMode13Width, render::kMode13Rows};
inline constexpr PictureSize kTextPicture{720, 400};

// The largest rectangle of the aspect that fits the window, centred: 4:3, or the picture's own
// shape (square pixels). The scaler keeps every column and row at any size, so the picture
// fills the window instead of keeping to whole multiples.
PictureRect picture_rect(int window_width, int window_height, PictureSize picture, Aspect aspect);

// The window size for `--scale N`: N times 320 x 240 at 4:3, N times 320 x 200 square.
struct WindowSize {
  int width = 0, height = 0;
};
WindowSize initial_window_size(int scale, Aspect aspect);

// The largest scale up to `wanted` whose window fits in `usable` (the screen less its panels);
// 1 when even that does not fit.
int largest_fitting_scale(int wanted, Aspect aspect, WindowSize usable);

}  // namespace vgaintro::host::window
