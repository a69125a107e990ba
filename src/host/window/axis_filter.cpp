#include "host/window/axis_filter.hpp"

#include <algorithm>

namespace vgaintro::host::window {

namespace {

void add_pure(AxisFilter& f, int position) {
  f.taps.push_back({position, 1, static_cast<int>(f.weights.size())});
  f.weights.push_back(kFilterUnit);
}

// Enlarged by k = target / source into `prescaled` = source * k positions, each target
// position samples the enlarged axis at its centre, linearly between the two nearest. The
// sample point is ((2x + 1) * prescaled - target) / (2 * target); all in integers, so the
// weights are the same on every machine.
void sharp_bilinear(AxisFilter& f) {
  const long long k = f.target / f.source;
  const long long prescaled = f.source * k;
  const long long den = 2LL * f.target;
  for (long long x = 0; x < f.target; ++x) {
    const long long num = (2 * x + 1) * prescaled - f.target;
    if (num <= 0) {
      add_pure(f, 0);
      continue;
    }
    const long long texel = num / den;
    if (texel >= prescaled - 1) {
      add_pure(f, f.source - 1);
      continue;
    }
    const auto a = static_cast<int>(texel / k);
    const auto b = static_cast<int>((texel + 1) / k);
    const long long rem = num % den;
    const auto weight_b = static_cast<int>((2 * kFilterUnit * rem + den) / (2 * den));
    if (a == b || weight_b == 0) {
      add_pure(f, a);
    } else if (weight_b == kFilterUnit) {
      add_pure(f, b);
    } else {
      f.taps.push_back({a, 2, static_cast<int>(f.weights.size())});
      f.weights.push_back(static_cast<std::uint16_t>(kFilterUnit - weight_b));
      f.weights.push_back(static_cast<std::uint16_t>(weight_b));
    }
  }
}

// Target position x covers [x * source, (x + 1) * source) in units where a source position is
// `target` long. The weights are rounded from the running total, so they add up exactly.
void box(AxisFilter& f) {
  const long long s = f.source, t = f.target;
  for (long long x = 0; x < t; ++x) {
    const long long begin = x * s, end = (x + 1) * s;
    const auto first = static_cast<int>(begin / t);
    const auto last = static_cast<int>((end - 1) / t);
    AxisFilter::Taps taps{first, 0, static_cast<int>(f.weights.size())};
    long long covered = 0;
    int given = 0;
    for (int i = first; i <= last; ++i) {
      covered += std::min(end, (i + 1) * t) - std::max(begin, i * t);
      const auto upto = static_cast<int>((covered * kFilterUnit * 2 + s) / (2 * s));
      f.weights.push_back(static_cast<std::uint16_t>(upto - given));
      given = upto;
      ++taps.count;
    }
    f.taps.push_back(taps);
  }
}

}  // namespace

AxisFilter make_axis_filter(int source, int target) {
  AxisFilter f;
  if (source <= 0 || target <= 0) return f;
  f.source = source;
  f.target = target;
  f.taps.reserve(static_cast<std::size_t>(target));
  if (target >= source) {
    sharp_bilinear(f);
  } else {
    box(f);
  }
  return f;
}

}  // namespace vgaintro::host::window
