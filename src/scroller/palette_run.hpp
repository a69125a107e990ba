// A run of palette bytes named by a start offset and a length, cut to the 768 bytes of a
// Palette. Runs stored by the commands always lie inside; slots that an image brings along
// already filled may not.
#pragma once

#include <algorithm>
#include <cstdint>

#include "image/layout.hpp"

namespace vgaintro::scroller {

struct PaletteRun {
  std::uint32_t start = 0;
  std::uint32_t length = 0;
};

inline PaletteRun palette_run(std::uint32_t start, std::uint32_t length) {
  if (start >= image::kPaletteSize) return PaletteRun{image::kPaletteSize, 0};
  return PaletteRun{start, std::min(length, image::kPaletteSize - start)};
}

}  // namespace vgaintro::scroller
