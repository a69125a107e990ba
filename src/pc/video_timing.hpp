// Timing of the emulated VGA: a 25.175 MHz dot clock, 800 dots per line, 449 lines per frame
// (70.086 Hz). The retrace bit of input status 1 is derived from the clock, never stored.
#pragma once

#include <cstdint>

namespace vgaintro::pc {

inline constexpr std::uint64_t kDotClockHz = 25'175'000;
inline constexpr std::uint64_t kDotsPerLine = 800;
inline constexpr std::uint64_t kVisibleDotsPerLine = 640;
inline constexpr std::uint64_t kLinesPerFrame = 449;
inline constexpr std::uint64_t kVisibleLines = 400;
inline constexpr std::uint64_t kRetraceStartLine = 412;
inline constexpr std::uint64_t kRetraceEndLine = 414;  // first line after the retrace
inline constexpr std::uint64_t kDotsPerFrame = kDotsPerLine * kLinesPerFrame;
// The frame rate as an exact fraction: 25,175,000 / 359,200 = 125,875 / 1,796 Hz.
inline constexpr std::uint64_t kFrameRateNumerator = 125'875;
inline constexpr std::uint64_t kFrameRateDenominator = 1'796;

constexpr std::uint64_t line_of(std::uint64_t dot) { return (dot % kDotsPerFrame) / kDotsPerLine; }

constexpr bool in_vertical_retrace(std::uint64_t dot) {
  const std::uint64_t line = line_of(dot);
  return line >= kRetraceStartLine && line < kRetraceEndLine;
}

constexpr bool display_disabled(std::uint64_t dot) {
  return line_of(dot) >= kVisibleLines || (dot % kDotsPerLine) >= kVisibleDotsPerLine;
}

// The first dot after `dot` at which the vertical retrace bit changes.
constexpr std::uint64_t next_retrace_edge(std::uint64_t dot) {
  const std::uint64_t frame_start = dot - dot % kDotsPerFrame;
  const std::uint64_t start = frame_start + kRetraceStartLine * kDotsPerLine;
  const std::uint64_t end = frame_start + kRetraceEndLine * kDotsPerLine;
  if (dot < start) return start;
  if (dot < end) return end;
  return start + kDotsPerFrame;
}

// The dot at which retrace number `n` (0 = the first after power-on) begins.
constexpr std::uint64_t retrace_start_dot(std::uint64_t n) {
  return n * kDotsPerFrame + kRetraceStartLine * kDotsPerLine;
}

}  // namespace vgaintro::pc
