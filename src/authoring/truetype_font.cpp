/*
 * Opens a font held in memory with FreeType and turns each requested character into a mask of one
 * byte per pixel, which paint_cell then draws into that character's cell on the sheet. One mask
 * buffer serves every character, so it is cleared before each. Failing to start FreeType, read the
 * font or set its size throws FontInputError, while a character that cannot be loaded only leaves
 * its mask empty.
 */
#include "authoring/truetype_font.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <memory>

namespace vgaintro::authoring {

namespace {

struct Library {
  FT_Library handle = nullptr;
  Library() {
    if (FT_Init_FreeType(&handle) != 0) throw FontInputError("FreeType cannot start");
  }
  ~Library() { FT_Done_FreeType(handle); }
};

// Must be declared after the Library it was opened from: locals are destroyed in reverse order,
// and a face has to be released while its library still exists.
struct Face {
  FT_Face handle = nullptr;
  ~Face() {
    if (handle != nullptr) FT_Done_Face(handle);
  }
};

constexpr int kSheetWidth = 320;
// Coverage from which a pixel counts as part of the glyph: the sheet has no partial colours.
constexpr int kCoverageThreshold = 110;

}  // namespace

void render_truetype(std::span<const std::uint8_t> font_file, const TrueTypeStyle& style,
                     const std::vector<char32_t>& characters,
                     const std::vector<std::uint16_t>& cell_offsets,
                     std::span<std::uint8_t, 64000> sheet) {
  Library library;
  Face face;
  // FreeType keeps reading the caller's bytes and does not copy them, so font_file has to outlive
  // the face.
  if (FT_New_Memory_Face(library.handle, font_file.data(), static_cast<FT_Long>(font_file.size()),
                         0, &face.handle) != 0) {
    throw FontInputError("not a font file FreeType can read");
  }
  if (FT_Set_Pixel_Sizes(face.handle, 0, static_cast<FT_UInt>(style.pixel_size)) != 0) {
    throw FontInputError("the font has no size " + std::to_string(style.pixel_size));
  }
  const int ascender = static_cast<int>(face.handle->size->metrics.ascender >> 6);
  // Metrics are in 64ths of a pixel and the descender is negative. The shift rounds down before
  // the sign changes, so -352 (5.5 pixels) counts as 6.
  const int descender = static_cast<int>(-(face.handle->size->metrics.descender >> 6));
  // Centre the font's line (ascender to descender) in the cell.
  const int baseline = (style.cell_height - (ascender + descender)) / 2 + ascender;
  const int inset = style.has_outline ? 1 : 0;

  std::vector<std::uint8_t> mask(static_cast<std::size_t>(style.cell_width * style.cell_height));
  for (std::size_t i = 0; i < characters.size() && i < cell_offsets.size(); ++i) {
    const int cell_x = cell_offsets[i] % kSheetWidth;
    const int cell_y = cell_offsets[i] / kSheetWidth;
    std::ranges::fill(mask, 0);
    // Loading a character the font lacks still succeeds, with the font's missing-glyph box, so the
    // index is checked as well.
    if (FT_Load_Char(face.handle, characters[i], FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) == 0 &&
        FT_Get_Char_Index(face.handle, characters[i]) != 0) {
      const FT_GlyphSlot g = face.handle->glyph;
      const FT_Bitmap& bm = g->bitmap;
      const int advance = static_cast<int>(g->advance.x >> 6);
      const int left = (style.cell_width - advance) / 2 + g->bitmap_left;
      const int top = baseline - g->bitmap_top;
      for (int y = 0; y < static_cast<int>(bm.rows); ++y) {
        for (int x = 0; x < static_cast<int>(bm.width); ++x) {
          const int cx = left + x, cy = top + y;
          if (cx < inset || cy < inset || cx >= style.cell_width - inset ||
              cy >= style.cell_height - inset) {
            continue;
          }
          const std::uint8_t coverage = bm.buffer[y * bm.pitch + x];
          if (coverage >= kCoverageThreshold)
            mask[static_cast<std::size_t>(cy * style.cell_width + cx)] = 1;
        }
      }
    }
    paint_cell(mask, style, cell_x, cell_y, sheet);
  }
}

}  // namespace vgaintro::authoring
