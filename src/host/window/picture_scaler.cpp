#include "host/window/picture_scaler.hpp"

#include <algorithm>
#include <cstring>

namespace vgaintro::host::window {

render::IndexedScreen scan_lines_of(const RowPicture& picture) {
  render::IndexedScreen s{picture.width, picture.height, {}};
  s.pixels.resize(static_cast<std::size_t>(picture.width) *
                  static_cast<std::size_t>(picture.height));
  for (int y = 0; y < picture.height; ++y) {
    std::copy_n(picture.rows + static_cast<std::size_t>(picture.line_row[y]) *
                                   static_cast<std::size_t>(picture.width),
                picture.width, s.pixels.begin() + static_cast<std::ptrdiff_t>(y) * picture.width);
  }
  return s;
}

// Byte by byte in 16-bit arithmetic, which the compiler turns into vector code.
void blend_runs(const std::uint32_t* a, const std::uint32_t* b, unsigned a_weight,
                unsigned b_weight, std::uint32_t* out, std::size_t count) {
  const auto* pa = reinterpret_cast<const std::uint8_t*>(a);
  const auto* pb = reinterpret_cast<const std::uint8_t*>(b);
  auto* po = reinterpret_cast<std::uint8_t*>(out);
  const auto wa = static_cast<std::uint16_t>(a_weight), wb = static_cast<std::uint16_t>(b_weight);
  for (std::size_t i = 0; i < count * 4; ++i) {
    po[i] = static_cast<std::uint8_t>(
        static_cast<std::uint16_t>(pa[i] * wa + pb[i] * wb + kFilterUnit / 2) >> 8);
  }
}

namespace {

std::array<std::uint64_t, 4> colours_used(const std::uint8_t* row, std::size_t width) {
  std::array<std::uint64_t, 4> used{};
  for (std::size_t x = 0; x < width; ++x) used[row[x] / 64] |= std::uint64_t{1} << (row[x] % 64);
  return used;
}

}  // namespace

void PictureScaler::scale(const RowPicture& picture, const std::array<std::uint32_t, 256>& colours,
                          std::uint32_t* target, int pitch, int width, int height) {
  scale_changes(picture, colours, target, pitch, width, height, true);
}

void PictureScaler::prepare_across(int source_width, int width) {
  across_ = make_axis_filter(source_width, width);
  across_factor_ = width % source_width == 0 ? width / source_width : 0;
  across_first_.assign(static_cast<std::size_t>(width), 0);
  across_weight_.assign(static_cast<std::size_t>(width), 0);
  targets_of_source_.assign(static_cast<std::size_t>(source_width), Columns{width, -1});
  for (int x = 0; x < width; ++x) {
    const AxisFilter::Taps& t = across_.taps[static_cast<std::size_t>(x)];
    across_first_[static_cast<std::size_t>(x)] = static_cast<std::uint16_t>(t.first);
    if (t.count == 2) {
      across_weight_[static_cast<std::size_t>(x)] =
          across_.weights[static_cast<std::size_t>(t.offset + 1)];
    }
    for (int k = 0; k < t.count; ++k) {
      Columns& c = targets_of_source_[static_cast<std::size_t>(t.first + k)];
      c.first = std::min(c.first, x);
      c.last = std::max(c.last, x);
    }
  }
}

// For each row: whether it shows other colours than the target holds, and in which target
// columns (those that use a source dot whose index or colour changed).
void PictureScaler::find_changed_rows(const RowPicture& picture,
                                      const std::array<std::uint32_t, 256>& colours,
                                      bool everything) {
  const auto w = static_cast<std::size_t>(picture.width);
  const auto rows = static_cast<std::size_t>(picture.row_count);
  row_changed_.assign(rows, everything ? 1 : 0);
  row_targets_.assign(rows, everything ? Columns{0, across_.target - 1} : Columns{});
  if (everything) {
    row_colours_.resize(rows);
    for (std::size_t r = 0; r < rows; ++r) row_colours_[r] = colours_used(picture.rows + r * w, w);
    return;
  }
  std::array<std::uint64_t, 4> recoloured{};
  std::array<std::uint8_t, 256> is_recoloured{};
  for (std::size_t i = 0; i < 256; ++i) {
    if (colours[i] != previous_colours_[i]) {
      recoloured[i / 64] |= std::uint64_t{1} << (i % 64);
      is_recoloured[i] = 1;
    }
  }
  for (std::size_t r = 0; r < rows; ++r) {
    const std::uint8_t* row = picture.rows + r * w;
    const std::uint8_t* before = previous_rows_.data() + r * w;
    const bool rewritten = std::memcmp(row, before, w) != 0;
    if (rewritten) row_colours_[r] = colours_used(row, w);
    const auto& used = row_colours_[r];
    const bool recolours = ((used[0] & recoloured[0]) | (used[1] & recoloured[1]) |
                            (used[2] & recoloured[2]) | (used[3] & recoloured[3])) != 0;
    if (!rewritten && !recolours) continue;
    const auto changed = [&](std::size_t x) {
      return row[x] != before[x] || is_recoloured[row[x]] || is_recoloured[before[x]];
    };
    std::size_t first = 0, last = w - 1;
    while (first < w && !changed(first)) ++first;
    if (first == w) continue;  // recoloured indices it no longer shows, none it shows
    while (last > first && !changed(last)) --last;
    row_changed_[r] = 1;
    row_targets_[r] = Columns{targets_of_source_[first].first, targets_of_source_[last].last};
  }
}

// One lookup per source dot, then each target pixel a copy of one or a blend of two (or,
// shrinking, of a few); at whole factors runs of copies.
void PictureScaler::scale_row_across(const std::uint8_t* row,
                                     const std::array<std::uint32_t, 256>& colours, Columns target,
                                     std::uint32_t* out) {
  if (across_factor_ != 0) {
    const int k = across_factor_;
    for (int sx = target.first / k; sx <= target.last / k; ++sx) {
      const std::uint32_t c = colours[row[sx]];
      std::uint32_t* o = out + static_cast<std::ptrdiff_t>(sx) * k;
      for (int j = 0; j < k; ++j) o[j] = c;
    }
    return;
  }
  const AxisFilter::Taps& first = across_.taps[static_cast<std::size_t>(target.first)];
  const AxisFilter::Taps& last = across_.taps[static_cast<std::size_t>(target.last)];
  std::uint32_t* values = row_colours_buffer_.data();
  for (int x = first.first; x < last.first + last.count; ++x) values[x] = colours[row[x]];
  if (across_.target >= across_.source) {
    for (int x = target.first; x <= target.last; ++x) {
      const std::uint16_t i = across_first_[static_cast<std::size_t>(x)];
      const unsigned wb = across_weight_[static_cast<std::size_t>(x)];
      if (wb == 0) {
        out[x] = values[i];
      } else {
        const std::uint16_t weights[2] = {static_cast<std::uint16_t>(kFilterUnit - wb),
                                          static_cast<std::uint16_t>(wb)};
        out[x] = blend_pixels(values + i, weights, 2);
      }
    }
    return;
  }
  for (int x = target.first; x <= target.last; ++x) {
    const AxisFilter::Taps& t = across_.taps[static_cast<std::size_t>(x)];
    out[x] = blend_pixels(values + t.first, across_.weights.data() + t.offset, t.count);
  }
}

void PictureScaler::draw_line(const RowPicture& picture, int y, Columns target,
                              std::uint32_t* out) {
  const AxisFilter::Taps& t = down_.taps[static_cast<std::size_t>(y)];
  const auto width = static_cast<std::size_t>(across_.target);
  const auto left = static_cast<std::size_t>(target.first);
  const auto count = static_cast<std::size_t>(target.last - target.first + 1);
  const auto scaled = [&](int line) {
    return scaled_rows_.data() + static_cast<std::size_t>(picture.line_row[line]) * width + left;
  };
  out += left;
  // Lines of the same row (mode 13h shows each row twice) blend to that row itself.
  bool one_row = true;
  for (int k = 1; k < t.count; ++k) {
    one_row = one_row && picture.line_row[t.first + k] == picture.line_row[t.first];
  }
  if (one_row) {
    std::memcpy(out, scaled(t.first), count * sizeof(std::uint32_t));
    return;
  }
  const std::uint16_t* weights = down_.weights.data() + t.offset;
  if (t.count == 2) {
    blend_runs(scaled(t.first), scaled(t.first + 1), weights[0], weights[1], out, count);
    return;
  }
  // Shrinking: a few lines each (at most source / target + 2).
  column_.resize(static_cast<std::size_t>(t.count));
  for (std::size_t x = 0; x < count; ++x) {
    for (int k = 0; k < t.count; ++k) column_[static_cast<std::size_t>(k)] = scaled(t.first + k)[x];
    out[x] = blend_pixels(column_.data(), weights, t.count);
  }
}

const std::vector<PictureScaler::RowSpan>& PictureScaler::scale_changes(
    const RowPicture& picture, const std::array<std::uint32_t, 256>& colours, std::uint32_t* target,
    int pitch, int width, int height, bool everything) {
  spans_.clear();
  if (width <= 0 || height <= 0 || picture.width <= 0 || picture.height <= 0 ||
      picture.row_count <= 0) {
    return spans_;
  }
  const auto w = static_cast<std::size_t>(picture.width);
  const std::size_t row_bytes = w * static_cast<std::size_t>(picture.row_count);
  if (across_.source != picture.width || across_.target != width) {
    prepare_across(picture.width, width);
    everything = true;
  }
  if (down_.source != picture.height || down_.target != height) {
    down_ = make_axis_filter(picture.height, height);
    everything = true;
  }
  everything = everything || previous_rows_.size() != row_bytes;
  scaled_rows_.resize(static_cast<std::size_t>(picture.row_count) *
                      static_cast<std::size_t>(width));
  row_colours_buffer_.resize(w);

  find_changed_rows(picture, colours, everything);
  for (std::size_t r = 0; r < row_changed_.size(); ++r) {
    if (row_changed_[r]) {
      scale_row_across(picture.rows + r * w, colours, row_targets_[r],
                       scaled_rows_.data() + r * static_cast<std::size_t>(width));
    }
  }
  const Columns all{0, width - 1};
  for (int y = 0; y < height; ++y) {
    const AxisFilter::Taps& t = down_.taps[static_cast<std::size_t>(y)];
    Columns changed{width, -1};
    for (int k = 0; k < t.count; ++k) {
      const int line = t.first + k;
      const std::uint16_t row = picture.line_row[line];
      const Columns c = everything || row != previous_line_row_[static_cast<std::size_t>(line)]
                            ? all
                            : row_targets_[row];
      changed.first = std::min(changed.first, c.first);
      changed.last = std::max(changed.last, c.last);
    }
    if (changed.last < changed.first) continue;
    draw_line(picture, y, changed, target + static_cast<std::ptrdiff_t>(y) * pitch);
    const int changed_width = changed.last - changed.first + 1;
    RowSpan* back = spans_.empty() ? nullptr : &spans_.back();
    if (back != nullptr && back->first + back->count == y && back->left == changed.first &&
        back->width == changed_width) {
      ++back->count;
    } else {
      spans_.push_back(RowSpan{y, 1, changed.first, changed_width});
    }
  }
  previous_rows_.assign(picture.rows, picture.rows + row_bytes);
  previous_line_row_.assign(picture.line_row, picture.line_row + picture.height);
  previous_colours_ = colours;
  return spans_;
}

}  // namespace vgaintro::host::window
