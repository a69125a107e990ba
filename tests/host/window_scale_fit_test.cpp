/*
 * Checks how a requested window scale is cut down to what the usable screen area holds.
 */
#include <gtest/gtest.h>

#include "host/window/picture_layout.hpp"

namespace vgaintro::host::window {
namespace {

TEST(WindowScaleFit, StartsAtTheLargestScaleThatFitsTheScreen) {
  struct Case {
    // An upper limit: 3 stays 3 in 1920 x 1050, although 4 would fit too.
    int wanted;
    Aspect aspect;
    WindowSize usable;
    int scale;
  };
  // Height decides the first two: 1050 / 240 allows 4, 1050 / 200 allows 5.
  const Case cases[] = {
      {16, Aspect::four_by_three, {1920, 1050}, 4},  // 1280 x 960
      {16, Aspect::square, {1920, 1050}, 5},         // 1600 x 1000
      {3, Aspect::four_by_three, {1920, 1050}, 3},   // fits as asked
      {4, Aspect::four_by_three, {1280, 960}, 4},    // exactly
      {2, Aspect::four_by_three, {300, 200}, 1},     // nothing fits: the smallest
  };
  for (const Case& c : cases) {
    EXPECT_EQ(largest_fitting_scale(c.wanted, c.aspect, c.usable), c.scale)
        << c.wanted << " in " << c.usable.width << "x" << c.usable.height;
  }
}

}  // namespace
}  // namespace vgaintro::host::window
