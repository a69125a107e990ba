#include "host/window/picture_scaler.hpp"

#include <cstring>

namespace vgaintro::host::window {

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
}

void PictureScaler::draw_rows(const render::IndexedScreen& picture,
                              const std::array<std::uint32_t, 256>& colours, std::uint32_t* target,
                              int pitch, int width, int height,
                              const std::vector<char>* dirty_lines) {
  prepare_columns(picture.width, width);
  spans_.clear();
  const std::uint8_t* previous_line = nullptr;
  const std::uint32_t* previous_row = nullptr;
  for (int y = 0; y < height; ++y) {
    const int sy = static_cast<int>((2LL * y + 1) * picture.height / (2LL * height));
    if (dirty_lines != nullptr && !(*dirty_lines)[static_cast<std::size_t>(sy)]) {
      previous_row = nullptr;
      continue;
    }
    const std::uint8_t* line = picture.pixels.data() + static_cast<std::size_t>(sy) *
                                                           static_cast<std::size_t>(picture.width);
    std::uint32_t* row = target + static_cast<std::ptrdiff_t>(y) * pitch;
    // Mode 13h shows every memory row on two scan lines: a line like the one above gives the
    // same pixels.
    if (previous_row != nullptr &&
        (line == previous_line ||
         std::memcmp(line, previous_line, static_cast<std::size_t>(picture.width)) == 0)) {
      std::memcpy(row, previous_row, static_cast<std::size_t>(width) * sizeof(std::uint32_t));
    } else {
      std::uint32_t* out = row;
      for (int sx = 0; sx < picture.width; ++sx) {
        const int run = columns_[static_cast<std::size_t>(sx)];
        if (run == 0) continue;
        const std::uint32_t c = colours[line[sx]];
        for (int k = 0; k < run; ++k) *out++ = c;
      }
    }
    previous_line = line;
    previous_row = row;
    if (!spans_.empty() && spans_.back().first + spans_.back().count == y) {
      ++spans_.back().count;
    } else {
      spans_.push_back(RowSpan{y, 1});
    }
  }
}

void PictureScaler::scale(const render::IndexedScreen& picture,
                          const std::array<std::uint32_t, 256>& colours, std::uint32_t* target,
                          int pitch, int width, int height) {
  if (width <= 0 || height <= 0 || picture.width <= 0 || picture.height <= 0) return;
  draw_rows(picture, colours, target, pitch, width, height, nullptr);
}

const std::vector<PictureScaler::RowSpan>& PictureScaler::scale_changes(
    const render::IndexedScreen& picture, const std::array<std::uint32_t, 256>& colours,
    std::uint32_t* target, int pitch, int width, int height, bool everything) {
  spans_.clear();
  if (width <= 0 || height <= 0 || picture.width <= 0 || picture.height <= 0) return spans_;
  everything = everything || previous_.width != picture.width ||
               previous_.height != picture.height || target_width_ != width;
  if (everything) {
    draw_rows(picture, colours, target, pitch, width, height, nullptr);
  } else {
    std::array<char, 256> recoloured{};
    bool any_recoloured = false;
    for (std::size_t i = 0; i < 256; ++i) {
      recoloured[i] = colours[i] != previous_colours_[i];
      any_recoloured = any_recoloured || recoloured[i];
    }
    dirty_.assign(static_cast<std::size_t>(picture.height), 0);
    const auto w = static_cast<std::size_t>(picture.width);
    for (std::size_t sy = 0; sy < dirty_.size(); ++sy) {
      const std::uint8_t* line = picture.pixels.data() + sy * w;
      bool dirty = std::memcmp(line, previous_.pixels.data() + sy * w, w) != 0;
      if (!dirty && any_recoloured) {
        // A line like the one above holds the same colours, already looked at.
        if (sy > 0 && std::memcmp(line, line - w, w) == 0) {
          dirty = dirty_[sy - 1];
        } else {
          for (std::size_t x = 0; !dirty && x < w; ++x) dirty = recoloured[line[x]];
        }
      }
      dirty_[sy] = dirty;
    }
    draw_rows(picture, colours, target, pitch, width, height, &dirty_);
  }
  previous_.width = picture.width;
  previous_.height = picture.height;
  previous_.pixels = picture.pixels;
  previous_colours_ = colours;
  return spans_;
}

}  // namespace vgaintro::host::window
