/*
 * Counts how the picture and the font sheet use the 256 colours and presents the result in three
 * forms. palette_entries does the reading and counting; the summary line and the swatch picture
 * are both made from its table, so they agree on which entries are unused.
 */
#include "tools/palette_report.hpp"

#include "image/fields.hpp"
#include "render/colour.hpp"

namespace vgaintro::tools {

namespace {
// Must stay in step with the 24 in kSwatchPictureSize. A smaller cell alone would give more than
// 16 columns and rows, and the entry index would run past 255.
constexpr int kCell = 24;   // pixels of one swatch, with its border
constexpr int kBorder = 1;  // dark grey between the swatches
constexpr int kUnusedMark = 6;
}  // namespace

// Entry i takes its components from palette bytes 3 * i to 3 * i + 2, so entry 5 uses 15 to 17.
// The table has 256 entries, so any pixel byte can index it without a check.
std::vector<PaletteEntry> palette_entries(const image::IntroImage& image) {
  const auto palette = fields::picture_palette.span(image);
  std::vector<PaletteEntry> out(256);
  for (std::size_t i = 0; i < 256; ++i) {
    PaletteEntry& e = out[i];
    e.index = static_cast<int>(i);
    for (std::size_t c = 0; c < 3; ++c) {
      e.dac[c] = palette[3 * i + c];
      e.rgb[c] = render::dac_to_8bit(e.dac[c]);
    }
  }
  for (const std::uint8_t p : fields::picture_pixels.span(image)) ++out[p].picture_pixels;
  for (const std::uint8_t p : fields::font_sheet.span(image)) ++out[p].font_pixels;
  return out;
}

std::string palette_summary(const image::IntroImage& image) {
  const std::vector<PaletteEntry> entries = palette_entries(image);
  int picture = 0, font_only = 0;
  std::string free;
  for (int i = 0; i < 256;) {
    const PaletteEntry& e = entries[static_cast<std::size_t>(i)];
    if (e.picture_pixels > 0 || e.font_pixels > 0) {
      picture += e.picture_pixels > 0;
      // An entry used by both counts for the picture only. One of the two counts is above 0 here,
      // so no picture pixels means font pixels.
      font_only += e.picture_pixels == 0;
      ++i;
      continue;
    }
    // Entry i is unused, so the inner loop moves at least one step and the outer loop cannot
    // stall. Unused entries 10, 11 and 12 give "10..13".
    int end = i;
    while (end < 256 && entries[static_cast<std::size_t>(end)].picture_pixels == 0 &&
           entries[static_cast<std::size_t>(end)].font_pixels == 0) {
      ++end;
    }
    free += (free.empty() ? "" : ", ") + std::to_string(i) + ".." + std::to_string(end);
    i = end;
  }
  return std::to_string(picture) + " entries in the picture, " + std::to_string(font_only) +
         " only in the font sheet; no pixel uses " + (free.empty() ? "none" : free);
}

std::vector<std::uint8_t> palette_swatches(const image::IntroImage& image) {
  const std::vector<PaletteEntry> entries = palette_entries(image);
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kSwatchPictureSize) * kSwatchPictureSize *
                                3);
  for (int y = 0; y < kSwatchPictureSize; ++y) {
    for (int x = 0; x < kSwatchPictureSize; ++x) {
      const int cx = x % kCell, cy = y % kCell;
      // Pixel x = 50, y = 30 lies in column 2 of row 1, which is entry 18.
      const PaletteEntry& e = entries[static_cast<std::size_t>(y / kCell * 16 + x / kCell)];
      std::array<std::uint8_t, 3> colour = e.rgb;
      // The border is drawn on the left and top of each cell only, so the picture has none along
      // its right and bottom edges.
      if (cx < kBorder || cy < kBorder) {
        colour = {64, 64, 64};
      } else if (e.picture_pixels == 0 && e.font_pixels == 0 && cx < kBorder + kUnusedMark &&
                 cy < kBorder + kUnusedMark) {
        // Dark entries get a light mark, light ones a dark mark.
        const int light = e.rgb[0] * 3 + e.rgb[1] * 6 + e.rgb[2];
        // The weights add up to 10, so light runs from 0 to 2550 and 1280 is about the middle.
        // Full green gives 1530 and a dark mark; full red gives 765 and a light one.
        const std::uint8_t grey = light > 1280 ? 32 : 224;
        colour = {grey, grey, grey};
      }
      const std::size_t at = (static_cast<std::size_t>(y) * kSwatchPictureSize + x) * 3;
      for (std::size_t c = 0; c < 3; ++c) rgb[at + c] = colour[c];
    }
  }
  return rgb;
}

}  // namespace vgaintro::tools
