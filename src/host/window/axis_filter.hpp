// How one axis of the picture is resampled to the window: which source positions (columns or
// scan lines) make each target position, and with what weight. Growing, the picture is first
// enlarged by the largest whole factor that fits and then filtered linearly to the final size
// ("sharp bilinear"): every source position keeps its own pure run and only the boundaries
// between neighbours are blended, so none is lost or drawn twice the size of its neighbours.
// Shrinking, each target position averages the source positions it covers (a box filter),
// since a linear filter at less than half the size would skip positions.
#pragma once

#include <cstdint>
#include <vector>

namespace vgaintro::host::window {

// Weights are in 1/256; those of one target position add up to exactly kFilterUnit.
inline constexpr int kFilterUnit = 256;

struct AxisFilter {
  struct Taps {
    int first = 0;   // the first source position
    int count = 0;   // consecutive source positions from `first`
    int offset = 0;  // where their weights start in `weights`
  };
  int source = 0, target = 0;
  std::vector<Taps> taps;  // one per target position
  std::vector<std::uint16_t> weights;
};

AxisFilter make_axis_filter(int source, int target);

}  // namespace vgaintro::host::window
