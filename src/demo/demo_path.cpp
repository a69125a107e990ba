/*
 * Expands a table of strokes into the points of the message's path, then shifts them all into
 * place on the screen. The band and frame rectangles are derived from those points, so a change to
 * the strokes moves the frame too.
 */
#include "demo/demo_path.hpp"

#include <algorithm>

namespace vgaintro::demo {

namespace {

// `count` points, each `dx` columns and `dy` lines from the one before.
struct Stroke {
  int count;
  int dx;
  int dy;
};

// The first point plus these strokes make the path's 152 points.
constexpr Stroke kStrokes[] = {
    {17, 1, 0}, {1, 1, 1},  {12, 1, 0}, {1, 6, 0},  {21, 1, 0}, {1, 1, -1}, {9, 1, 0},
    {2, -1, 0}, {15, 1, 0}, {1, 5, 0},  {10, 1, 0}, {1, 1, 1},  {1, 1, 1},  {15, 1, 0},
    {1, 7, 0},  {21, 1, 0}, {1, 1, -1}, {12, 1, 0}, {1, 4, 0},  {8, 1, 0},
};

constexpr int kTopLine = 149;
constexpr int kMargin = 4;

}  // namespace

std::vector<PathPoint> demo_path() {
  std::vector<PathPoint> path{{0, 0}};
  for (const Stroke& s : kStrokes) {
    for (int i = 0; i < s.count; ++i) {
      path.push_back({path.back().x + s.dx, path.back().y + s.dy});
    }
  }
  // Centred across the screen, its highest point on kTopLine.
  const auto by_x = [](const PathPoint& a, const PathPoint& b) { return a.x < b.x; };
  const auto by_y = [](const PathPoint& a, const PathPoint& b) { return a.y < b.y; };
  const auto [min_x, max_x] = std::minmax_element(path.begin(), path.end(), by_x);
  // Kept as a number, not an iterator, because the loop below changes the points themselves.
  const int min_y = std::min_element(path.begin(), path.end(), by_y)->y;
  // The strokes span columns 0 to 165, so the shift is (320 - 166) / 2 = 77 and the path covers
  // columns 77 to 242.
  const int shift_x = (320 - (max_x->x - min_x->x + 1)) / 2 - min_x->x;
  for (PathPoint& p : path) {
    p.x += shift_x;
    p.y += kTopLine - min_y;
  }
  return path;
}

// The path must not be empty. The rectangle is inclusive, hence the - 1 on the last row.
Rect band_bounds(const std::vector<PathPoint>& path) {
  Rect r{path.front().x, path.front().y, path.front().x, path.front().y};
  for (const PathPoint& p : path) {
    r.x0 = std::min(r.x0, p.x);
    r.x1 = std::max(r.x1, p.x);
    r.y0 = std::min(r.y0, p.y);
    r.y1 = std::max(r.y1, p.y + kBandRows - 1);
  }
  return r;
}

Rect frame_interior(const std::vector<PathPoint>& path) {
  const Rect band = band_bounds(path);
  return {band.x0 - kMargin, band.y0 - kMargin, band.x1 + kMargin, band.y1 + kMargin};
}

}  // namespace vgaintro::demo
