// The message's path as screen points, one per column of the band, from curves given by a few
// numbers. Curves are followed along their length, one point per pixel of length, so the text
// keeps its width on slopes and bends.
#pragma once

#include <optional>
#include <utility>
#include <vector>

namespace vgaintro::authoring {

struct ScreenPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(ScreenPoint, ScreenPoint) = default;
};

using CurvePoint = std::pair<double, double>;

// Points every pixel of length along straight segments through `control`; a point equal to
// the one before is left out. Nullopt when the length passes `max_points` (nothing is sampled).
std::optional<std::vector<ScreenPoint>> sample_polyline(const std::vector<CurvePoint>& control,
                                                        int max_points);

// Dense outlines of the curves, for sample_polyline; empty when a curve is far longer than
// `max_length` pixels.
std::vector<CurvePoint> sine_outline(CurvePoint from, CurvePoint to, double amplitude,
                                     double periods, double phase_degrees, double max_length);
// Angles in degrees, 0 pointing right and 90 up the screen; from -> to, either direction.
std::vector<CurvePoint> arc_outline(CurvePoint centre, double radius, double from_degrees,
                                    double to_degrees, double max_length);

}  // namespace vgaintro::authoring
