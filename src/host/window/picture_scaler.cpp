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

void PictureScaler::find_changed_rows(const RowPicture& picture,
                                      const std::array<std::uint32_t, 256>& colours,
                                      bool everything) {
  const auto w = static_cast<std::size_t>(picture.width);
  const auto rows = static_cast<std::size_t>(picture.row_count);
  row_changed_.assign(rows, everything ? 1 : 0);
  if (everything) {
    row_colours_.resize(rows);
    for (std::size_t r = 0; r < rows; ++r) row_colours_[r] = colours_used(picture.rows + r * w, w);
    return;
  }
  std::array<std::uint64_t, 4> recoloured{};
  for (std::size_t i = 0; i < 256; ++i) {
    if (colours[i] != previous_colours_[i]) recoloured[i / 64] |= std::uint64_t{1} << (i % 64);
  }
  for (std::size_t r = 0; r < rows; ++r) {
    const std::uint8_t* row = picture.rows + r * w;
    if (std::memcmp(row, previous_rows_.data() + r * w, w) != 0) {
      row_changed_[r] = 1;
      row_colours_[r] = colours_used(row, w);
      continue;
    }
    const auto& used = row_colours_[r];
    row_changed_[r] = ((used[0] & recoloured[0]) | (used[1] & recoloured[1]) |
                       (used[2] & recoloured[2]) | (used[3] & recoloured[3])) != 0;
  }
}

// One lookup per source pixel, then each target pixel a copy of one of them or a blend of two
// (or, shrinking, a few).
void PictureScaler::scale_row_across(const std::uint8_t* row,
                                     const std::array<std::uint32_t, 256>& colours,
                                     std::uint32_t* out) {
  std::uint32_t* values = row_colours_buffer_.data();
  for (int x = 0; x < across_.source; ++x) values[x] = colours[row[x]];
  const AxisFilter::Taps* taps = across_.taps.data();
  const std::uint16_t* weights = across_.weights.data();
  for (int x = 0; x < across_.target; ++x) {
    const AxisFilter::Taps& t = taps[x];
    out[x] = t.count == 1 ? values[t.first]
                          : blend_pixels(values + t.first, weights + t.offset, t.count);
  }
}

void PictureScaler::draw_line(const RowPicture& picture, int y, std::uint32_t* out) {
  const AxisFilter::Taps& t = down_.taps[static_cast<std::size_t>(y)];
  const auto width = static_cast<std::size_t>(across_.target);
  const auto scaled = [&](int line) {
    return scaled_rows_.data() + static_cast<std::size_t>(picture.line_row[line]) * width;
  };
  // Lines of the same row (mode 13h shows each row twice) blend to that row itself.
  bool one_row = true;
  for (int k = 1; k < t.count; ++k) {
    one_row = one_row && picture.line_row[t.first + k] == picture.line_row[t.first];
  }
  if (one_row) {
    std::memcpy(out, scaled(t.first), width * sizeof(std::uint32_t));
    return;
  }
  const std::uint16_t* weights = down_.weights.data() + t.offset;
  if (t.count == 2) {
    const std::uint32_t* a = scaled(t.first);
    const std::uint32_t* b = scaled(t.first + 1);
    for (std::size_t x = 0; x < width; ++x) {
      const std::uint32_t pair[2] = {a[x], b[x]};
      out[x] = blend_pixels(pair, weights, 2);
    }
    return;
  }
  // Shrinking: a few lines each (at most source / target + 2).
  column_.resize(static_cast<std::size_t>(t.count));
  for (std::size_t x = 0; x < width; ++x) {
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
    across_ = make_axis_filter(picture.width, width);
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
      scale_row_across(picture.rows + r * w, colours,
                       scaled_rows_.data() + r * static_cast<std::size_t>(width));
    }
  }
  line_changed_.resize(static_cast<std::size_t>(picture.height));
  for (std::size_t l = 0; l < line_changed_.size(); ++l) {
    line_changed_[l] = everything || picture.line_row[l] != previous_line_row_[l] ||
                       row_changed_[picture.line_row[l]];
  }
  for (int y = 0; y < height; ++y) {
    const AxisFilter::Taps& t = down_.taps[static_cast<std::size_t>(y)];
    bool changed = false;
    for (int k = 0; k < t.count; ++k) changed = changed || line_changed_[t.first + k];
    if (!changed) continue;
    draw_line(picture, y, target + static_cast<std::ptrdiff_t>(y) * pitch);
    if (!spans_.empty() && spans_.back().first + spans_.back().count == y) {
      ++spans_.back().count;
    } else {
      spans_.push_back(RowSpan{y, 1});
    }
  }
  previous_rows_.assign(picture.rows, picture.rows + row_bytes);
  previous_line_row_.assign(picture.line_row, picture.line_row + picture.height);
  previous_colours_ = colours;
  return spans_;
}

}  // namespace vgaintro::host::window
