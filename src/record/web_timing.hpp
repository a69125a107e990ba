// Timing of the formats made for browsers (GIF, APNG). Browsers show delays under 2/100 s as
// 10/100 s, so these keep every second retrace (35.04 frames a second) and give each frame the
// delay that keeps the running total on the retrace clock: delays of 2 or 3 hundredths, rounded
// cumulatively, so the whole lasts as long as the intro to within 1/100 s.
#pragma once

#include <cstdint>

#include "pc/video_timing.hpp"

namespace vgaintro::record {

inline constexpr std::uint64_t kWebKeepEvery = 2;

// The time at which retrace `frame` begins, in hundredths of a second, rounded to nearest.
constexpr std::uint64_t hundredths_at(std::uint64_t frame) {
  return (frame * 100 * pc::kFrameRateDenominator + pc::kFrameRateNumerator / 2) /
         pc::kFrameRateNumerator;
}

// The delay of a frame shown from retrace `first` until retrace `end`.
constexpr std::uint64_t delay_hundredths(std::uint64_t first, std::uint64_t end) {
  return hundredths_at(end) - hundredths_at(first);
}

// A web recording of `total` retraces has total / 2 frames: frame k shows retrace 2k until
// 2k + 2, and an odd last retrace is folded into the frame before it (a lone retrace would get
// a delay of 1/100 s, which browsers stretch to 10).
constexpr std::uint64_t web_frame_count(std::uint64_t total) {
  return total / kWebKeepEvery == 0 && total > 0 ? 1 : total / kWebKeepEvery;
}

}  // namespace vgaintro::record
