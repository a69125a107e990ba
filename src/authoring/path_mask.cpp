#include "authoring/path_mask.hpp"

namespace vgaintro::authoring {

namespace {
constexpr int kWidth = 320;
constexpr int kHeight = 200;
// Right first, as the line runs from its left end; then the other straight steps, then diagonals.
constexpr int kSteps[8][2] = {{1, 0}, {0, -1}, {0, 1}, {-1, 0}, {1, -1}, {1, 1}, {-1, -1}, {-1, 1}};
}  // namespace

std::optional<std::vector<ScreenPoint>> trace_path_mask(const std::vector<bool>& drawn) {
  if (drawn.size() != static_cast<std::size_t>(kWidth * kHeight)) return std::nullopt;
  const auto at = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < kWidth && y < kHeight &&
           drawn[static_cast<std::size_t>(y * kWidth + x)];
  };
  std::optional<ScreenPoint> start;
  for (int x = 0; x < kWidth && !start; ++x) {
    for (int y = 0; y < kHeight && !start; ++y) {
      if (at(x, y)) start = ScreenPoint{x, y};
    }
  }
  if (!start) return std::nullopt;
  std::vector<bool> visited(drawn.size(), false);
  std::vector<ScreenPoint> points{*start};
  visited[static_cast<std::size_t>(start->y * kWidth + start->x)] = true;
  // Each step visits a new pixel, so the walk ends within the screen's 64,000 pixels.
  while (true) {
    const ScreenPoint p = points.back();
    bool moved = false;
    for (const auto& step : kSteps) {
      const int x = p.x + step[0], y = p.y + step[1];
      if (at(x, y) && !visited[static_cast<std::size_t>(y * kWidth + x)]) {
        visited[static_cast<std::size_t>(y * kWidth + x)] = true;
        points.push_back({x, y});
        moved = true;
        break;
      }
    }
    if (!moved) break;
  }
  return points;
}

}  // namespace vgaintro::authoring
