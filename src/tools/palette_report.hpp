// The picture's palette as inspect shows it: each entry's colour and how many pixels of the
// picture and of the font sheet use it (an entry neither uses is free for a colour cycle or a
// copy), as JSON entries and as a swatch picture.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "image/intro_image.hpp"

namespace vgaintro::tools {

struct PaletteEntry {
  int index = 0;
  std::array<std::uint8_t, 3> dac{};  // 6-bit, as stored
  std::array<std::uint8_t, 3> rgb{};  // 8-bit, as shown
  int picture_pixels = 0;
  int font_pixels = 0;
};

std::vector<PaletteEntry> palette_entries(const image::IntroImage& image);

// One line for the report: how many entries the picture uses, how many only the font sheet,
// and the ranges neither uses ("no pixel uses 220..256", the end excluded as in a project's
// ranges).
std::string palette_summary(const image::IntroImage& image);

// The 256 entries as a 16 x 16 grid of swatches, colour 0 at the top left and colour 16 below
// it; an entry that no pixel of the picture or the font sheet uses has a small square of a
// contrasting grey in its corner. RGB pixels, kSwatchPictureSize on each side.
inline constexpr int kSwatchPictureSize = 16 * 24;
std::vector<std::uint8_t> palette_swatches(const image::IntroImage& image);

}  // namespace vgaintro::tools
