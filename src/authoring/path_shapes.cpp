/*
 * Produces the pixels that text follows along a curve. The outline functions turn a sine wave or
 * an arc into many short straight segments, and sample_polyline then walks those segments at unit
 * steps and rounds to whole pixels. Both outline functions estimate the length before allocating,
 * so an oversized or non-finite curve yields an empty list instead of a huge one.
 */
#include "authoring/path_shapes.hpp"

#include <cmath>
#include <numbers>

namespace vgaintro::authoring {

std::optional<std::vector<ScreenPoint>> sample_polyline(const std::vector<CurvePoint>& control,
                                                        int max_points) {
  double length = 0;
  for (std::size_t i = 1; i < control.size(); ++i) {
    length += std::hypot(control[i].first - control[i - 1].first,
                         control[i].second - control[i - 1].second);
  }
  // The finite check also catches NaN, which would pass the comparison with max_points.
  if (!std::isfinite(length) || length > max_points) return std::nullopt;
  std::vector<ScreenPoint> out;
  const auto add = [&](double x, double y) {
    const ScreenPoint p{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
    if (out.empty() || !(out.back() == p)) out.push_back(p);
  };
  if (control.empty()) return out;
  add(control[0].first, control[0].second);
  double carried = 0;  // length walked since the last point
  for (std::size_t i = 1; i < control.size(); ++i) {
    const double dx = control[i].first - control[i - 1].first;
    const double dy = control[i].second - control[i - 1].second;
    const double segment = std::hypot(dx, dy);
    // The step continues across corners. With segments of 2.5 and 2, the first gives points at 1
    // and 2 and carries 0.5, so the second starts at 0.5. Since the carry stays below 1, a
    // zero-length segment never enters the loop and never divides by zero.
    double along = 1.0 - carried;
    while (along <= segment) {
      add(control[i - 1].first + dx * along / segment,
          control[i - 1].second + dy * along / segment);
      along += 1.0;
    }
    carried = segment - (along - 1.0);
  }
  return out;
}

std::vector<CurvePoint> sine_outline(CurvePoint from, CurvePoint to, double amplitude,
                                     double periods, double phase_degrees, double max_length) {
  const double dx = to.first - from.first, dy = to.second - from.second;
  const double base = std::hypot(dx, dy);
  // An upper bound on the length: each period rises and falls four amplitudes in all, and the last
  // term leaves room for part periods. Base 100, amplitude 10 and 2 periods give 100 + 80 + 40 =
  // 220.
  const double bound =
      base + 4.0 * std::abs(amplitude) * std::abs(periods) + 4.0 * std::abs(amplitude);
  if (!std::isfinite(bound) || bound > 2 * max_length || base == 0) return {};
  // Unit vectors along the baseline and across it (toward the top of the screen).
  const double ux = dx / base, uy = dy / base;
  // Screen y grows downward, so a baseline going right, (1, 0), has the normal (0, -1). A baseline
  // going left reverses it.
  const double nx = uy, ny = -ux;
  const int steps = static_cast<int>(std::ceil(bound * 4)) + 1;
  std::vector<CurvePoint> out;
  out.reserve(static_cast<std::size_t>(steps) + 1);
  const double phase = phase_degrees * std::numbers::pi / 180.0;
  for (int s = 0; s <= steps; ++s) {
    const double t = static_cast<double>(s) / steps;
    const double offset = amplitude * std::sin(2 * std::numbers::pi * periods * t + phase);
    out.emplace_back(from.first + dx * t + nx * offset, from.second + dy * t + ny * offset);
  }
  return out;
}

std::vector<CurvePoint> arc_outline(CurvePoint centre, double radius, double from_degrees,
                                    double to_degrees, double max_length) {
  const double sweep = (to_degrees - from_degrees) * std::numbers::pi / 180.0;
  const double length = std::abs(sweep * radius);
  if (!std::isfinite(length) || length > 2 * max_length) return {};
  // About four segments per pixel of arc; the added 1 keeps the divisor above zero for an empty
  // sweep.
  const int steps = static_cast<int>(std::ceil(length * 4)) + 1;
  std::vector<CurvePoint> out;
  out.reserve(static_cast<std::size_t>(steps) + 1);
  const double start = from_degrees * std::numbers::pi / 180.0;
  for (int s = 0; s <= steps; ++s) {
    const double a = start + sweep * s / steps;
    // Sine is subtracted because y grows downward: going from 180 to 0 degrees passes over the
    // top, left to right.
    out.emplace_back(centre.first + radius * std::cos(a), centre.second - radius * std::sin(a));
  }
  return out;
}

}  // namespace vgaintro::authoring
