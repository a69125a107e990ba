#include "authoring/path_shapes.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "authoring/path_mask.hpp"

namespace vgaintro::authoring {
namespace {

// Neighbouring points are one pixel apart (a step across or a diagonal), never a jump.
void expect_unbroken(const std::vector<ScreenPoint>& points) {
  for (std::size_t i = 1; i < points.size(); ++i) {
    EXPECT_LE(std::abs(points[i].x - points[i - 1].x), 1) << i;
    EXPECT_LE(std::abs(points[i].y - points[i - 1].y), 1) << i;
  }
}

TEST(PathShapes, AStraightLineHasOnePointPerPixelOfLength) {
  const auto p = *sample_polyline({{10, 20}, {110, 20}}, 8001);
  ASSERT_EQ(p.size(), 101u);
  EXPECT_EQ(p.front(), (ScreenPoint{10, 20}));
  EXPECT_EQ(p.back(), (ScreenPoint{110, 20}));
  expect_unbroken(p);
}

TEST(PathShapes, CurvesAreFollowedAlongTheirLength) {
  const auto sine = *sample_polyline(sine_outline({0, 100}, {300, 100}, 20, 2, 0, 8001), 8001);
  expect_unbroken(sine);
  EXPECT_GT(sine.size(), 300u);  // longer than its baseline
  int top = 200;
  for (const ScreenPoint& q : sine) top = std::min(top, q.y);
  EXPECT_EQ(top, 80);
  const auto arc = *sample_polyline(arc_outline({160, 100}, 50, 180, 0, 8001), 8001);
  expect_unbroken(arc);
  EXPECT_EQ(arc.front(), (ScreenPoint{110, 100}));
  EXPECT_EQ(arc.back(), (ScreenPoint{210, 100}));
  // One point per pixel of length, less the few that round onto the pixel before.
  EXPECT_NEAR(static_cast<double>(arc.size()), 50 * M_PI, 50 * M_PI * 0.06);
  EXPECT_EQ(arc[arc.size() / 2].y, 50);  // over the top: 90 degrees points up the screen
}

TEST(PathShapes, AbsurdCurvesAreRefusedBeforeAnyWork) {
  EXPECT_FALSE(sample_polyline({{0, 0}, {1e12, 0}}, 8001));
  EXPECT_TRUE(sine_outline({0, 0}, {100, 0}, 1e9, 1e9, 0, 8001).empty());
  EXPECT_TRUE(arc_outline({0, 0}, 1e9, 0, 360, 8001).empty());
}

}  // namespace
}  // namespace vgaintro::authoring

namespace vgaintro::authoring {
namespace {

TEST(PathMask, ALineIsTracedFromItsLeftEndPixelByPixel) {
  std::vector<bool> drawn(64000, false);
  // A dip: right along row 50, down a diagonal, right again, and a stray dot far away.
  for (int x = 10; x < 20; ++x) drawn[50 * 320 + x] = true;
  for (int i = 1; i <= 5; ++i) drawn[(50 + i) * 320 + 19 + i] = true;
  for (int x = 25; x < 40; ++x) drawn[55 * 320 + x] = true;
  drawn[150 * 320 + 200] = true;
  const auto points = *trace_path_mask(drawn);
  ASSERT_EQ(points.size(), 10u + 5u + 15u);  // the stray dot is not reached
  EXPECT_EQ(points.front(), (ScreenPoint{10, 50}));
  EXPECT_EQ(points.back(), (ScreenPoint{39, 55}));
  expect_unbroken(points);
  EXPECT_FALSE(trace_path_mask(std::vector<bool>(64000, false)));
}

}  // namespace
}  // namespace vgaintro::authoring
