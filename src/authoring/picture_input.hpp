// The picture of a project: a 320 x 200 PNG made into picture_pixels and picture_palette.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "authoring/png_input.hpp"

namespace vgaintro::authoring {

struct IndexedPicture {
  std::vector<std::uint8_t> pixels;         // 64,000 colour indices
  std::array<std::uint8_t, 768> palette{};  // 6-bit components
  int inexact_entries = 0;  // palette entries that were not exact 6-bit values (indexed input)
  bool quantised = false;
};

// Palette entries a project fixes (6-bit components), by colour index.
using FixedColours = std::array<std::optional<std::array<std::uint8_t, 3>>, 256>;

// Indexed PNGs keep their pixels and palette, but for the `fixed` entries, which take the
// project's colours. Others are quantised: the `fixed` colours are in the palette at their own
// indices, so the pixels nearest them use those (and a cycle over them moves the picture); the
// colours in `reserved` no pixel uses (their palette entries stay 0 for the caller to fill).
// Throws std::runtime_error when quantisation is unavailable or fails.
IndexedPicture make_indexed_picture(const PngPicture& png, const std::bitset<256>& reserved,
                                    const FixedColours& fixed = {});

// True when this build can quantise RGB pictures.
bool can_quantise();

}  // namespace vgaintro::authoring
