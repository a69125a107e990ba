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

void PictureScaler::prepare_columns(int source_width, int width) {
  if (source_width_ == source_width && target_width_ == width) return;
  // The source column under each target column's centre; they never decrease, so each source
  // column covers a run of target columns (none when shrinking).
  columns_.assign(static_cast<std::size_t>(source_width), 0);
  for (int x = 0; x < width; ++x) {
    ++columns_[static_cast<std::size_t>((2LL * x + 1) * source_width / (2LL * width))];
  }
  source_width_ = source_width;
  target_width_ = width;
  runs_of_one_or_two_ = std::ranges::all_of(columns_, [](int run) { return run == 1 || run == 2; });
}

void PictureScaler::draw_rows(const RowPicture& picture,
                              const std::array<std::uint32_t, 256>& colours, std::uint32_t* target,
                              int pitch, int width, int height, bool only_dirty) {
  prepare_columns(picture.width, width);
  spans_.clear();
  int previous_row_index = -1;
  const std::uint32_t* previous_row = nullptr;
  for (int y = 0; y < height; ++y) {
    const int sy = static_cast<int>((2LL * y + 1) * picture.height / (2LL * height));
    if (only_dirty && !line_dirty_[static_cast<std::size_t>(sy)]) {
      previous_row = nullptr;
      continue;
    }
    const int row_index = picture.line_row[sy];
    std::uint32_t* row = target + static_cast<std::ptrdiff_t>(y) * pitch;
    if (previous_row != nullptr && row_index == previous_row_index) {
      std::memcpy(row, previous_row, static_cast<std::size_t>(width) * sizeof(std::uint32_t));
    } else {
      const std::uint8_t* line = picture.rows + static_cast<std::size_t>(row_index) *
                                                    static_cast<std::size_t>(picture.width);
      std::uint32_t* out = row;
      int sx = 0;
      if (runs_of_one_or_two_) {
        // Below twice the size every run is one or two dots: write two and step by the run,
        // without a branch the processor would mispredict at every other column.
        for (; sx + 1 < picture.width; ++sx) {
          const std::uint32_t c = colours[line[sx]];
          out[0] = c;
          out[1] = c;
          out += columns_[static_cast<std::size_t>(sx)];
        }
      }
      for (; sx < picture.width; ++sx) {
        const int run = columns_[static_cast<std::size_t>(sx)];
        const std::uint32_t c = colours[line[sx]];
        for (int k = 0; k < run; ++k) *out++ = c;
      }
    }
    previous_row_index = row_index;
    previous_row = row;
    if (!spans_.empty() && spans_.back().first + spans_.back().count == y) {
      ++spans_.back().count;
    } else {
      spans_.push_back(RowSpan{y, 1});
    }
  }
}

void PictureScaler::scale(const RowPicture& picture, const std::array<std::uint32_t, 256>& colours,
                          std::uint32_t* target, int pitch, int width, int height) {
  if (width <= 0 || height <= 0 || picture.width <= 0 || picture.height <= 0) return;
  draw_rows(picture, colours, target, pitch, width, height, false);
}

const std::vector<PictureScaler::RowSpan>& PictureScaler::scale_changes(
    const RowPicture& picture, const std::array<std::uint32_t, 256>& colours, std::uint32_t* target,
    int pitch, int width, int height, bool everything) {
  spans_.clear();
  if (width <= 0 || height <= 0 || picture.width <= 0 || picture.height <= 0) return spans_;
  const auto w = static_cast<std::size_t>(picture.width);
  const std::size_t row_bytes = w * static_cast<std::size_t>(picture.row_count);
  everything = everything || previous_rows_.size() != row_bytes ||
               previous_line_row_.size() != static_cast<std::size_t>(picture.height) ||
               target_width_ != width || target_height_ != height || source_width_ != picture.width;
  if (everything) {
    draw_rows(picture, colours, target, pitch, width, height, false);
    row_colours_.resize(static_cast<std::size_t>(picture.row_count));
    for (std::size_t r = 0; r < row_colours_.size(); ++r) {
      row_colours_[r] = colours_used(picture.rows + r * w, w);
    }
  } else {
    std::array<std::uint64_t, 4> recoloured{};
    for (std::size_t i = 0; i < 256; ++i) {
      if (colours[i] != previous_colours_[i]) recoloured[i / 64] |= std::uint64_t{1} << (i % 64);
    }
    // Each row once, however many lines show it.
    row_dirty_.assign(static_cast<std::size_t>(picture.row_count), 0);
    for (std::size_t r = 0; r < row_dirty_.size(); ++r) {
      const std::uint8_t* row = picture.rows + r * w;
      if (std::memcmp(row, previous_rows_.data() + r * w, w) != 0) {
        row_dirty_[r] = 1;
        row_colours_[r] = colours_used(row, w);
        continue;
      }
      const auto& used = row_colours_[r];
      row_dirty_[r] = ((used[0] & recoloured[0]) | (used[1] & recoloured[1]) |
                       (used[2] & recoloured[2]) | (used[3] & recoloured[3])) != 0;
    }
    line_dirty_.resize(static_cast<std::size_t>(picture.height));
    for (std::size_t y = 0; y < line_dirty_.size(); ++y) {
      line_dirty_[y] =
          picture.line_row[y] != previous_line_row_[y] || row_dirty_[picture.line_row[y]];
    }
    draw_rows(picture, colours, target, pitch, width, height, true);
  }
  target_height_ = height;
  previous_rows_.assign(picture.rows, picture.rows + row_bytes);
  previous_line_row_.assign(picture.line_row, picture.line_row + picture.height);
  previous_colours_ = colours;
  return spans_;
}

}  // namespace vgaintro::host::window
