// The path the demo's message follows: drawn as if by hand along one screen line, with a few
// jumps, steps of one line and short stretches that turn back over themselves.
#pragma once

#include <vector>

namespace vgaintro::demo {

inline constexpr int kPathPoints = 152;
inline constexpr int kBandRows = 31;

struct PathPoint {
  int x;
  int y;
};

// Screen points of the band's top edge, from where the text leaves (point 0, on the left) to
// where it enters (the last point, on the right).
std::vector<PathPoint> demo_path();

// Inclusive screen rectangle.
struct Rect {
  int x0, y0, x1, y1;
};

// The screen rectangle the band covers along the path, kBandRows rows from each point down.
Rect band_bounds(const std::vector<PathPoint>& path);

// The inside of the frame the picture draws round the band.
Rect frame_interior(const std::vector<PathPoint>& path);

}  // namespace vgaintro::demo
