/*
 * Checks the window geometry as pure arithmetic, with no window opened: where the picture lies in
 * a window of a given size, and how large a window each scale asks for.
 */
#include <gtest/gtest.h>

#include "host/window/picture_layout.hpp"

namespace vgaintro::host::window {

// GoogleTest finds this by argument-dependent lookup when a comparison fails, so it must stay in
// the namespace of PictureRect, outside the unnamed one.
void PrintTo(const PictureRect& r, std::ostream* os) {
  *os << r.width << "x" << r.height << "+" << r.x << "+" << r.y;
}

namespace {

// Fractional sides are rounded: 700 across at 16:10 gives 437.5 lines, expected as 438, leaving
// (500 - 438) / 2 = 31 above.
TEST(WindowLayout, PictureFillsTheWindowAtItsAspectCentred) {
  const struct {
    int w, h;
    PictureSize picture;
    Aspect aspect;
    // In the order x, y, width, height, whereas PrintTo puts the size first.
    PictureRect rect;
  } cases[] = {
      // 4:3: the largest 4:3 rectangle, whatever the mode.
      {640, 480, kMode13Picture, Aspect::four_by_three, {0, 0, 640, 480}},
      {1600, 1200, kMode13Picture, Aspect::four_by_three, {0, 0, 1600, 1200}},
      {1920, 1080, kMode13Picture, Aspect::four_by_three, {240, 0, 1440, 1080}},
      {800, 1200, kMode13Picture, Aspect::four_by_three, {0, 300, 800, 600}},
      {300, 150, kMode13Picture, Aspect::four_by_three, {50, 0, 200, 150}},
      {1920, 1080, kTextPicture, Aspect::four_by_three, {240, 0, 1440, 1080}},
      {641, 480, kTextPicture, Aspect::four_by_three, {0, 0, 640, 480}},
      {1000, 1000, kTextPicture, Aspect::four_by_three, {0, 125, 1000, 750}},
      // Square pixels: the picture's own shape (16:10 and 9:5).
      {640, 400, kMode13Picture, Aspect::square, {0, 0, 640, 400}},
      {700, 500, kMode13Picture, Aspect::square, {0, 31, 700, 438}},
      {1920, 1080, kMode13Picture, Aspect::square, {96, 0, 1728, 1080}},
      {1440, 900, kTextPicture, Aspect::square, {0, 50, 1440, 800}},
      {640, 400, kTextPicture, Aspect::square, {0, 22, 640, 356}},
      {0, 400, kTextPicture, Aspect::square, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(picture_rect(c.w, c.h, c.picture, c.aspect), c.rect)
        << c.w << "x" << c.h << " picture " << c.picture.columns;
  }
}

// Scale multiplies 320 x 240 at 4:3 and 320 x 200 at square pixels; scale 0 still gives the width
// of scale 1.
TEST(WindowLayout, ScaleSetsTheInitialWindowSize) {
  EXPECT_EQ(initial_window_size(2, Aspect::four_by_three).width, 640);
  EXPECT_EQ(initial_window_size(2, Aspect::four_by_three).height, 480);
  EXPECT_EQ(initial_window_size(5, Aspect::four_by_three).height, 1200);
  EXPECT_EQ(initial_window_size(3, Aspect::square).width, 960);
  EXPECT_EQ(initial_window_size(3, Aspect::square).height, 600);
  EXPECT_EQ(initial_window_size(0, Aspect::square).width, 320);
}

}  // namespace
}  // namespace vgaintro::host::window
