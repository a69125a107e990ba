/*
 * Draws characters from a font file into cells of a 320-pixel-wide sheet, using FreeType. Each
 * public function opens its own library and face, so no state is kept between calls. The face's
 * size must be chosen before a CellDrawer is made, since the drawer takes its baseline from the
 * metrics of that size. The drawer then turns one character at a time into a mask of set and clear
 * pixels, which paint_cell puts on the sheet. The search for the largest size uses the same drawer
 * but paints nothing.
 */
#include "authoring/truetype_font.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

#include "authoring/glyph_coverage.hpp"

namespace vgaintro::authoring {

namespace {

constexpr int kSheetWidth = 320;
// Coverage from which a pixel counts as part of the glyph: the sheet has no partial colours.
constexpr int kCoverageThreshold = 110;
// The bounds of the search in largest_fitting_size, both included.
constexpr int kSmallestSize = 4;
constexpr int kLargestSize = 400;

// Owns the FreeType instance. Declare it before any Face made from it: locals are destroyed in
// reverse order, and FT_Done_FreeType also discards the faces still open, so a later FT_Done_Face
// would touch freed memory.
struct Library {
  FT_Library handle = nullptr;
  Library() {
    if (FT_Init_FreeType(&handle) != 0) throw FontInputError("FreeType cannot start");
  }
  ~Library() { FT_Done_FreeType(handle); }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
};

// A face read from the bytes of a font file (which must outlive it).
class Face {
 public:
  Face(const Library& library, std::span<const std::uint8_t> file) {
    // FreeType reads from these bytes for as long as the face is open and makes no copy. The 0
    // picks the first face when the file is a collection.
    if (FT_New_Memory_Face(library.handle, file.data(), static_cast<FT_Long>(file.size()), 0,
                           &handle_) != 0) {
      throw FontInputError("not a font file FreeType can read");
    }
  }
  ~Face() { FT_Done_Face(handle_); }
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;
  [[nodiscard]] FT_Face get() const { return handle_; }

 private:
  FT_Face handle_ = nullptr;
};

// One cell's coverage mask for each character, drawn at the face's current size: the line
// (ascender to descender) centred vertically, the advance horizontally. `dots_*` is the cell in
// the font's own pixels; `inset` keeps a border free for an outline.
class CellDrawer {
 public:
  CellDrawer(const Face& face, int dots_wide, int dots_high, int inset)
      : face_(face), wide_(dots_wide), high_(dots_high), inset_(inset) {
    const auto& metrics = face.get()->size->metrics;
    // FreeType gives metrics in 1/64 pixel, hence the shifts, and a descender below the baseline
    // is negative, hence the sign. With a cell 20 high, ascender 13 and descender 4, the baseline
    // is (20 - 17) / 2 + 13 = 14.
    const int ascender = static_cast<int>(metrics.ascender >> 6);
    const int descender = static_cast<int>(-(metrics.descender >> 6));
    baseline_ = (high_ - (ascender + descender)) / 2 + ascender;
    mask_.resize(static_cast<std::size_t>(wide_ * high_));
  }

  // Draws `c` into mask(); false when some of its pixels fall outside the cell (cut off).
  bool draw(char32_t c) {
    std::ranges::fill(mask_, 0);
    const FT_Face face = face_.get();
    // Index 0 means the font lacks the character. The mask then stays blank and the answer is
    // true, because nothing was cut off; a missing glyph is therefore not reported by draw().
    if (FT_Get_Char_Index(face, c) == 0 ||
        FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) {
      return true;
    }
    const FT_GlyphSlot g = face->glyph;
    const GlyphCoverage coverage(g->bitmap);
    if (coverage.oversized()) return false;
    const int advance = static_cast<int>(g->advance.x >> 6);
    // bitmap_left and bitmap_top run from the pen position to the bitmap's left and top edges, top
    // counted upwards. In a cell 16 wide, an advance of 9 and a bitmap_left of 1 give (16 - 9) / 2
    // + 1 = 4.
    const int left = (wide_ - advance) / 2 + g->bitmap_left;
    const int top = baseline_ - g->bitmap_top;
    bool fits = true;
    for (int y = 0; y < coverage.rows(); ++y) {
      for (int x = 0; x < coverage.width(); ++x) {
        // Tested before the bounds, so a faint edge outside the cell does not count as cut off.
        if (coverage.at(x, y) < kCoverageThreshold) continue;
        const int cx = left + x, cy = top + y;
        if (cx < inset_ || cy < inset_ || cx >= wide_ - inset_ || cy >= high_ - inset_) {
          // Goes on after a pixel is cut off, so the mask still holds the part that fits.
          fits = false;
          continue;
        }
        mask_[static_cast<std::size_t>(cy * wide_ + cx)] = 1;
      }
    }
    return fits;
  }
  [[nodiscard]] const std::vector<std::uint8_t>& mask() const { return mask_; }

 private:
  const Face& face_;
  int wide_, high_, inset_;
  int baseline_ = 0;
  std::vector<std::uint8_t> mask_;
};

void set_pixel_size(const Face& face, int size) {
  if (!FT_IS_SCALABLE(face.get())) {
    throw FontInputError("is a bitmap font, drawn only at its own sizes; give it as 'bitmap'");
  }
  // A width of 0 tells FreeType to use the height for both.
  if (FT_Set_Pixel_Sizes(face.get(), 0, static_cast<FT_UInt>(size)) != 0) {
    throw FontInputError("the font has no size " + std::to_string(size));
  }
}

// Whether every character fits its cell at `size`.
bool all_fit(const Face& face, const TrueTypeStyle& style, const std::vector<char32_t>& characters,
             int size) {
  set_pixel_size(face, size);
  // The inset of 1 keeps room for the outline and must match the one in render_truetype, or a size
  // found here could be clipped there.
  CellDrawer drawer(face, style.cell_width, style.cell_height, style.has_outline ? 1 : 0);
  return std::ranges::all_of(characters, [&](char32_t c) { return drawer.draw(c); });
}

}  // namespace

FontKind font_kind(std::span<const std::uint8_t> font_file) {
  Library library;
  const Face face(library, font_file);
  const FT_Face f = face.get();
  FontKind kind;
  kind.scalable = FT_IS_SCALABLE(f);
  kind.unicode = f->charmap != nullptr && f->charmap->encoding == FT_ENCODING_UNICODE;
  for (int i = 0; i < f->num_fixed_sizes; ++i) {
    if (FT_Select_Size(f, i) != 0) continue;
    const auto& m = f->size->metrics;
    // Adding 63 before the shift rounds up to whole pixels, so a cell of this size is not too
    // small: 7.5 pixels is 480, and (480 + 63) >> 6 is 8.
    kind.strikes.push_back({f->available_sizes[i].height,
                            static_cast<int>((m.max_advance + 63) >> 6),
                            static_cast<int>((m.ascender - m.descender + 63) >> 6)});
  }
  return kind;
}

DrawnGlyphs render_truetype(std::span<const std::uint8_t> font_file, const TrueTypeStyle& style,
                            const std::vector<char32_t>& characters,
                            const std::vector<std::uint16_t>& cell_offsets,
                            std::span<std::uint8_t, 64000> sheet) {
  Library library;
  const Face face(library, font_file);
  set_pixel_size(face, style.pixel_size);
  CellDrawer drawer(face, style.cell_width, style.cell_height, style.has_outline ? 1 : 0);
  DrawnGlyphs drawn;
  for (std::size_t i = 0; i < characters.size() && i < cell_offsets.size(); ++i) {
    // A clipped character is listed and its cell painted all the same, with what is left in the
    // mask.
    if (!drawer.draw(characters[i])) drawn.clipped.push_back(characters[i]);
    // An offset counts pixels row by row, so 6420 is x = 6420 % 320 = 20 and y = 6420 / 320 = 20.
    paint_cell(drawer.mask(), style, cell_offsets[i] % kSheetWidth, cell_offsets[i] / kSheetWidth,
               sheet);
  }
  return drawn;
}

std::optional<int> largest_fitting_size(std::span<const std::uint8_t> font_file,
                                        const TrueTypeStyle& style,
                                        const std::vector<char32_t>& characters) {
  Library library;
  const Face face(library, font_file);
  // Glyphs grow with the size, so halving the range finds the largest size that fits. Hinting
  // can let a size fit where a smaller one does not; halving may miss such a size, but the size
  // it answers always fits.
  if (!all_fit(face, style, characters, kSmallestSize)) return std::nullopt;
  // Throughout the loop `fits` is a size that passed, and `too_big` one that failed or the untried
  // 401 just past the range. The first middle is (4 + 401) / 2 = 202. With no characters
  // everything passes and the answer is 400.
  int fits = kSmallestSize, too_big = kLargestSize + 1;
  while (too_big - fits > 1) {
    const int middle = (fits + too_big) / 2;
    (all_fit(face, style, characters, middle) ? fits : too_big) = middle;
  }
  return fits;
}

DrawnGlyphs render_bitmap_font(std::span<const std::uint8_t> font_file, std::size_t strike,
                               int scale, const CellStyle& style,
                               const std::vector<char32_t>& characters,
                               const std::vector<std::uint16_t>& cell_offsets,
                               std::span<std::uint8_t, 64000> sheet) {
  Library library;
  const Face face(library, font_file);
  if (strike >= static_cast<std::size_t>(face.get()->num_fixed_sizes) ||
      FT_Select_Size(face.get(), static_cast<FT_Int>(strike)) != 0) {
    throw FontInputError("has no bitmap size number " + std::to_string(strike));
  }
  // Keeps the divisions below from dividing by zero.
  scale = std::max(1, scale);
  CellDrawer drawer(face, style.cell_width / scale, style.cell_height / scale, 0);
  std::vector<std::uint8_t> mask(static_cast<std::size_t>(style.cell_width * style.cell_height));
  const int dots_wide = style.cell_width / scale;
  DrawnGlyphs drawn;
  for (std::size_t i = 0; i < characters.size() && i < cell_offsets.size(); ++i) {
    if (!drawer.draw(characters[i])) drawn.clipped.push_back(characters[i]);
    for (int y = 0; y < style.cell_height; ++y) {
      for (int x = 0; x < style.cell_width; ++x) {
        const int dot_x = x / scale, dot_y = y / scale;
        // Each dot becomes a square of scale x scale pixels. When the cell is not a multiple of
        // the scale, the remainder stays clear: 16 pixels at scale 3 hold 5 dots, and x = 15 would
        // be dot 5, past the row's end in the mask.
        const bool set = dot_x < dots_wide && dot_y < style.cell_height / scale &&
                         drawer.mask()[static_cast<std::size_t>(dot_y * dots_wide + dot_x)] != 0;
        mask[static_cast<std::size_t>(y * style.cell_width + x)] = set ? 1 : 0;
      }
    }
    paint_cell(mask, style, cell_offsets[i] % kSheetWidth, cell_offsets[i] / kSheetWidth, sheet);
  }
  return drawn;
}

}  // namespace vgaintro::authoring
