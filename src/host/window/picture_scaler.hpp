// Scaling of the colour indices a mode shows into 32-bit window pixels, for windows drawn by
// the processor and for the textures of a renderer: each axis through its AxisFilter (sharp
// bilinear growing, averaged shrinking), rows first, then scan lines.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "host/window/axis_filter.hpp"
#include "render/mode13_scanout.hpp"

namespace vgaintro::host::window {

// A set of colour indices, a bit each.
using ColourSet = std::array<std::uint64_t, 4>;

// A picture as the display reads it: each scan line shows one row of `width` colour indices
// from `rows` (mode 13h shows every memory row on two lines, text mode each dot row once).
struct RowPicture {
  int width = 0;
  int height = 0;  // scan lines
  const std::uint8_t* rows = nullptr;
  int row_count = 0;
  const std::uint16_t* line_row = nullptr;  // the row each scan line shows, `height` of them
  // Optional, `row_count` of them: a number that changes whenever the row's indices do (0:
  // unknown), so that a row with the number it had in the previous picture holds the indices it
  // held then.
  const std::uint64_t* row_serial = nullptr;
};

// Where the processor has AVX2 the scaler uses it (the default); false takes the portable
// paths instead, which tests compare with them.
void allow_avx2_paths(bool allowed);

// The scan lines of a row picture, one index per dot.
render::IndexedScreen scan_lines_of(const RowPicture& picture);

// A run of pixels blended from two runs, byte by byte, a_weight + b_weight = kFilterUnit.
void blend_runs(const std::uint32_t* a, const std::uint32_t* b, unsigned a_weight,
                unsigned b_weight, std::uint32_t* out, std::size_t count);

// Blends of pixels whose channels are 8 bits each in any order (the four bytes are blended
// independently), with weights in 1/kFilterUnit.
inline std::uint32_t blend_pixels(const std::uint32_t* pixels, const std::uint16_t* weights,
                                  int count) {
  std::uint32_t even = 0x00800080u, odd = 0x00800080u;  // rounding
  for (int k = 0; k < count; ++k) {
    even += (pixels[k] & 0x00FF00FFu) * weights[k];
    odd += ((pixels[k] >> 8) & 0x00FF00FFu) * weights[k];
  }
  return ((even >> 8) & 0x00FF00FFu) | (odd & 0xFF00FF00u);
}

class PictureScaler {
 public:
  // Writes `picture` into the `width` x `height` pixels at `target` (row pitch in pixels), with
  // `colours` the pixel value of each index.
  void scale(const RowPicture& picture, const std::array<std::uint32_t, 256>& colours,
             std::uint32_t* target, int pitch, int width, int height);

  struct RowSpan {
    int first = 0, count = 0;  // target rows
    int left = 0, width = 0;   // target columns: all those written in the span's rows
  };
  // As scale, but for a target that still holds the previous call's picture: writes only the
  // pixels whose source dots show other colours now, and returns rectangles that hold every
  // pixel written (each over a run of consecutive rows). `everything` redraws all (after the
  // target was cleared or resized).
  const std::vector<RowSpan>& scale_changes(const RowPicture& picture,
                                            const std::array<std::uint32_t, 256>& colours,
                                            std::uint32_t* target, int pitch, int width, int height,
                                            bool everything);

 private:
  struct Columns {
    int first = 0, last = -1;  // inclusive; empty when last < first
    friend bool operator==(const Columns&, const Columns&) = default;
  };
  void prepare_across(int source_width, int width);
  void find_changed_rows(const RowPicture& picture, const std::array<std::uint32_t, 256>& colours,
                         bool everything);
  // The runs of target columns for one row's changed dots, `bits` a bit a dot, appended to
  // runs_ (the row's runs begin at `begin`).
  void add_runs_by_words(const std::uint64_t* bits, std::size_t width, std::size_t begin);
  void add_runs_by_dots(const std::uint64_t* bits, std::size_t width, std::size_t begin);
  void add_run(std::size_t first, std::size_t last, std::size_t begin);
  void scale_row_across(const std::uint8_t* row, const std::array<std::uint32_t, 256>& colours,
                        Columns target, std::uint32_t* out);
  void draw_line(const RowPicture& picture, int y, std::span<const Columns> runs,
                 std::uint32_t* out);
  // The indices row r uses, worked out once for each of the row's serials: only rows that
  // keep their dots while colours change need them.
  const ColourSet& colours_used(const RowPicture& picture, std::size_t r);
  // The target columns line y must redraw, sorted and apart; empty when none.
  std::span<const Columns> line_runs(const RowPicture& picture, int y, bool everything);

  AxisFilter across_, down_;
  // Across, growing: each target column's first source column and the weight of the next
  // (0: unblended). And the target columns that use each source column.
  std::vector<std::uint16_t> across_first_, across_weight_;
  std::vector<Columns> targets_of_source_;
  int across_factor_ = 0;     // target / source when that is whole, else 0
  bool narrow_rows_ = false;  // the rows kept at the picture's width (factor 1 or 2)
  // Per row: the runs of target columns that changed (sorted, apart), as a range of runs_.
  std::vector<Columns> runs_;
  std::vector<std::pair<std::size_t, std::size_t>> row_runs_;
  std::vector<Columns> united_runs_, uniting_;  // the runs of a line that blends rows
  std::vector<std::uint8_t> changed_dots_;      // one row's: 1 where a dot changed
  std::vector<std::uint64_t> changed_bits_;     // the same, a bit a dot
  // Each row of the picture scaled across, the rows the scan lines blend: at the target width,
  // or at the picture's own where the target is a whole multiple of it.
  std::vector<std::uint32_t> scaled_rows_;
  [[nodiscard]] std::size_t scaled_width() const {
    return static_cast<std::size_t>(narrow_rows_ ? across_.source : across_.target);
  }
  std::vector<std::uint32_t> line_buffer_;         // one line blended at the picture's width
  std::vector<std::uint32_t> row_colours_buffer_;  // one row's pixel values at source width
  std::vector<std::uint32_t> column_;              // the lines one target line averages
  // What the target holds: the rows, the row of each line, the colours.
  std::vector<std::uint8_t> previous_rows_;
  std::vector<std::uint16_t> previous_line_row_;
  bool layout_changed_ = true;  // a scan line shows another row than in the previous picture
  std::vector<std::uint64_t> previous_serial_;  // the rows' serials, 0 where unknown
  std::vector<ColourSet> used_colours_;         // per row, for the serial beside it
  std::vector<std::uint64_t> used_colours_serial_;
  std::array<std::uint32_t, 256> previous_colours_{};
  std::vector<char> row_changed_, row_rewritten_;
  // The lines whose taps read each row (those of row r at row_line_begin_[r] ..
  // row_line_begin_[r + 1] of lines_of_row_), kept while the layout stays; and the lines to
  // look at in this picture.
  void index_lines_by_row(const RowPicture& picture);
  std::vector<std::uint32_t> row_line_begin_;
  std::vector<std::uint16_t> lines_of_row_;
  std::vector<char> line_changed_;
  std::vector<RowSpan> spans_;
};

}  // namespace vgaintro::host::window
