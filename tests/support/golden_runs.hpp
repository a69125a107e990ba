// Whole runs as data: an image, a key script, a retrace, and the CRC-32 of that retrace's
// trace line (mode, start address, line compare, frame buffer, data block and DAC together).
// A change anywhere in the presentation or the emulated PC that alters what a run shows moves
// one of these; regenerate them (`make golden`) only for a change that is meant to. Every build
// of the core (native, WebAssembly) must give these runs the same trace.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "image/intro_image.hpp"

namespace vgaintro::testing {

struct GoldenRun {
  const char* name;
  std::function<image::IntroImage()> image;
  const char* keys;
  std::uint64_t retrace;
  const char* line_crc;
};

// Every run here ends well before this many retraces.
inline constexpr std::uint64_t kGoldenRetraceBound = 5000;

const std::vector<GoldenRun>& golden_runs();

}  // namespace vgaintro::testing
