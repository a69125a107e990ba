/*
 * Turns a screen of colour indices into pixels or indices at the scaler's fixed target size. Each
 * scaling method first checks its sizes, then takes a plan for the source size from plan_for,
 * which builds it once and keeps it. The two colour methods pack the palette into a table of words
 * and share scale_into, which copies blocks when the sizes divide and blends otherwise;
 * scale_indices only picks nearest pixels. Plans and work buffers are members reused from call to
 * call, so concurrent calls on one scaler would overwrite each other's data.
 */
#include "render/frame_scaler.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace vgaintro::render {

namespace {

// One axis of sharp bilinear scaling from `source` to `target` coordinates.
void plan_axis(int source, int target, std::vector<int>& first, std::vector<int>& second,
               std::vector<std::uint16_t>& weight, std::vector<int>& nearest) {
  // At least 1, so a target smaller than the source is filtered without enlargement. From 320 to
  // 1000 the factor is 3 and the enlarged axis has 960 pixels.
  const int prescale = std::max(1, target / source);
  const long long enlarged = static_cast<long long>(source) * prescale;
  first.resize(static_cast<std::size_t>(target));
  second.resize(static_cast<std::size_t>(target));
  weight.resize(static_cast<std::size_t>(target));
  nearest.resize(static_cast<std::size_t>(target));
  for (int t = 0; t < target; ++t) {
    // The centre of target pixel t in the enlarged picture, in 1/256 of its pixels, minus half a
    // pixel: the position between the two enlarged pixels to blend.
    const long long centre = ((2LL * t + 1) * enlarged * 256) / (2LL * target) - 128;
    // The centre is negative when the target pixel lies before the middle of the first enlarged
    // pixel; position 0 with fraction 0 then gives the edge colour unblended.
    long long a = centre >= 0 ? centre / 256 : -1;
    long long fraction = centre >= 0 ? centre % 256 : 0;
    if (a < 0) a = 0;
    // The last enlarged pixel has no right neighbour, so it is paired with itself.
    long long b = std::min(a + 1, enlarged - 1);
    const auto ti = static_cast<std::size_t>(t);
    // Dividing by the factor leads back to source pixels, so only pairs that straddle a source
    // edge blend. From 320 to 1000, t = 3 has centre 732: a = 2 with fraction 220 and b = 3, hence
    // source pixels 0 and 1 with weight 220. When the target is a whole multiple, each fraction is
    // 0 and the axis stays sharp.
    first[ti] = static_cast<int>(a / prescale);
    second[ti] = static_cast<int>(b / prescale);
    weight[ti] = first[ti] == second[ti] ? 0 : static_cast<std::uint16_t>(fraction);
    // Stays below `source` because 2t + 1 is less than 2 * target, and never decreases as t grows,
    // which scale_indices relies on to reuse rows.
    nearest[ti] = static_cast<int>((2LL * t + 1) * source / (2LL * target));
  }
}

// The colours as 32-bit words whose first three bytes in memory are red, green, blue: one store
// of four bytes writes a pixel (the fourth byte is overwritten by the next pixel).
std::array<std::uint32_t, 256> packed_rgb(const std::array<Rgb, 256>& colours) {
  std::array<std::uint32_t, 256> packed{};
  for (std::size_t i = 0; i < 256; ++i) {
    const std::array<std::uint8_t, 4> bytes{colours[i].r, colours[i].g, colours[i].b, 0};
    // Copying bytes instead of shifting keeps red first in memory whatever the machine's byte
    // order.
    std::memcpy(&packed[i], bytes.data(), 4);
  }
  return packed;
}

// The colours as the 32-bit pixels 0xFFRRGGBB.
std::array<std::uint32_t, 256> packed_xrgb(const std::array<Rgb, 256>& colours) {
  std::array<std::uint32_t, 256> packed{};
  for (std::size_t i = 0; i < 256; ++i) {
    // Built by value, since the target is read as whole words. The top byte is 255 in every entry,
    // and blending 255 with 255 gives 255 again, so it survives the filter.
    packed[i] = 0xFF000000u | std::uint32_t{colours[i].r} << 16 | std::uint32_t{colours[i].g} << 8 |
                colours[i].b;
  }
  return packed;
}

// Writes `count` pixels of colour `index` from `at`, `bytes` bytes each; returns the end. Three-
// byte pixels but the row's last are stored as four bytes, spilling into the next one's place.
inline std::uint8_t* put_run(std::uint8_t* at, const std::array<std::uint32_t, 256>& packed,
                             std::uint8_t index, int count, bool last, std::size_t bytes) {
  const std::uint32_t word = packed[index];
  for (int k = 0; k < count; ++k, at += bytes) {
    // A four-byte store here would run one byte past a three-byte row, and past the end of the
    // buffer on the bottom row.
    if (last && k == count - 1) {
      std::memcpy(at, &word, bytes);
    } else {
      std::memcpy(at, &word, 4);
    }
  }
  return at;
}

// Indices to pixels, `bytes` (3 or 4) a pixel.
void indices_to_pixels(const std::uint8_t* indices, std::size_t count,
                       const std::array<std::uint32_t, 256>& packed, std::uint8_t* out,
                       std::size_t bytes) {
  // With no pixels, count - 1 below would wrap around and index far outside the source.
  if (count == 0) return;
  for (std::size_t i = 0; i + 1 < count; ++i, out += bytes) {
    std::memcpy(out, &packed[indices[i]], 4);
  }
  std::memcpy(out, &packed[indices[count - 1]], bytes);
}

// Positive sizes matter beyond the buffer check: exact_for and plan_axis divide by them.
void check_source(const IndexedScreen& source) {
  if (source.width <= 0 || source.height <= 0 ||
      source.pixels.size() !=
          static_cast<std::size_t>(source.width) * static_cast<std::size_t>(source.height)) {
    throw std::invalid_argument("frame scaler: picture and buffer sizes do not match");
  }
}

void check_size(const IndexedScreen& source, std::size_t out_size, std::size_t wanted) {
  check_source(source);
  if (out_size != wanted) {
    throw std::invalid_argument("frame scaler: picture and buffer sizes do not match");
  }
}

}  // namespace

FrameScaler::FrameScaler(int width, int height) : width_(width), height_(height) {
  if (width <= 0 || height <= 0) throw std::invalid_argument("frame scaler: empty target");
}

bool FrameScaler::exact_for(int source_width, int source_height) const {
  return width_ % source_width == 0 && height_ % source_height == 0;
}

// The reference points into plans_, and adding a plan for another size may move the elements, so
// it must not be kept across a later call.
const FrameScaler::Plan& FrameScaler::plan_for(int source_width, int source_height) {
  for (const Plan& plan : plans_) {
    if (plan.source_width == source_width && plan.source_height == source_height) return plan;
  }
  Plan plan;
  plan.source_width = source_width;
  plan.source_height = source_height;
  plan.exact = exact_for(source_width, source_height);
  plan_axis(source_width, width_, plan.x.first, plan.x.second, plan.x.weight, plan.x.nearest);
  plan_axis(source_height, height_, plan.y.first, plan.y.second, plan.y.weight, plan.y.nearest);
  plans_.push_back(std::move(plan));
  return plans_.back();
}

// Callers have already checked the source and the target. Only the first width_ pixels of each
// target row are written; any padding up to `pitch` keeps its contents.
template <std::size_t bytes>
void FrameScaler::scale_into(const IndexedScreen& source,
                             const std::array<std::uint32_t, 256>& packed, std::uint8_t* target,
                             std::size_t pitch) {
  const Plan& plan = plan_for(source.width, source.height);
  const auto target_row_bytes = static_cast<std::size_t>(width_) * bytes;
  // Mode 13h shows each memory row on two scan lines: while every pair is alike (no split on an
  // odd line), a height that is a whole multiple of the rows is exact too.
  const auto pairs_alike = [&source] {
    const auto width = static_cast<std::size_t>(source.width);
    for (int y = 0; y + 1 < source.height; y += 2) {
      const std::uint8_t* line = source.pixels.data() + static_cast<std::size_t>(y) * width;
      if (std::memcmp(line, line + width, width) != 0) return false;
    }
    return true;
  };
  // Depends on the picture as well as the sizes, so it is decided anew on each call, with the scan
  // of all lines last. For 320x400 to 1600x1000, 1000 is no multiple of 400 but is one of 200, so
  // each pair of lines becomes 5 rows.
  const bool rows_exact = !plan.exact && source.height % 2 == 0 && width_ % source.width == 0 &&
                          height_ % (source.height / 2) == 0 && pairs_alike();
  if (plan.exact || rows_exact) {
    const int step = rows_exact ? 2 : 1;  // source scan lines per row drawn
    const int rows = source.height / step;
    const int across = width_ / source.width;
    const int down = height_ / rows;
    for (int row = 0; row < rows; ++row) {
      const std::uint8_t* line = source.pixels.data() + static_cast<std::size_t>(row * step) *
                                                            static_cast<std::size_t>(source.width);
      std::uint8_t* out = target + static_cast<std::size_t>(row * down) * pitch;
      if (across == 1) {
        indices_to_pixels(line, static_cast<std::size_t>(source.width), packed, out, bytes);
      } else {
        std::uint8_t* at = out;
        for (int sx = 0; sx < source.width; ++sx) {
          at = put_run(at, packed, line[sx], across, sx == source.width - 1, bytes);
        }
      }
      // The row is converted once, then its finished pixels are copied to the other rows of the
      // block.
      for (int k = 1; k < down; ++k) {
        std::memcpy(out + static_cast<std::size_t>(k) * pitch, out, target_row_bytes);
      }
    }
    return;
  }
  // Sharp bilinear: filter each source row across once, then blend pairs of filtered rows.
  const auto source_pixels = source.pixels.size();
  source_rgb_.resize(source_pixels * bytes);
  indices_to_pixels(source.pixels.data(), source_pixels, packed, source_rgb_.data(), bytes);
  filtered_rows_.resize(static_cast<std::size_t>(source.height) * target_row_bytes);
  const auto source_width = static_cast<std::size_t>(source.width);
  for (int sy = 0; sy < source.height; ++sy) {
    const std::uint8_t* line =
        source_rgb_.data() + static_cast<std::size_t>(sy) * source_width * bytes;
    std::uint16_t* out = filtered_rows_.data() + static_cast<std::size_t>(sy) * target_row_bytes;
    for (int x = 0; x < width_; ++x) {
      const auto xi = static_cast<std::size_t>(x);
      const std::uint8_t* a = line + bytes * static_cast<std::size_t>(plan.x.first[xi]);
      const std::uint8_t* b = line + bytes * static_cast<std::size_t>(plan.x.second[xi]);
      const unsigned w = plan.x.weight[xi];
      for (std::size_t c = 0; c < bytes; ++c) {
        // The sum keeps its factor of 256 to save rounding for the end; its largest value, 255 *
        // 256 = 65280, still fits in 16 bits.
        out[bytes * xi + c] = static_cast<std::uint16_t>(a[c] * (256 - w) + b[c] * w);
      }
    }
  }
  for (int y = 0; y < height_; ++y) {
    const auto yi = static_cast<std::size_t>(y);
    const std::uint16_t* a =
        filtered_rows_.data() + static_cast<std::size_t>(plan.y.first[yi]) * target_row_bytes;
    const std::uint16_t* b =
        filtered_rows_.data() + static_cast<std::size_t>(plan.y.second[yi]) * target_row_bytes;
    const std::uint32_t w = plan.y.weight[yi];
    std::uint8_t* out = target + yi * pitch;
    for (std::size_t i = 0; i < target_row_bytes; ++i) {
      // Both weights add up to 256 * 256 = 65536, so the shift by 16 removes them and 32768 rounds
      // to nearest. A filtered pair of 56100 and 56100 gives 219.
      out[i] = static_cast<std::uint8_t>((a[i] * (256 - w) + b[i] * w + 32768) >> 16);
    }
  }
}

void FrameScaler::scale_rgb(const IndexedScreen& source, const std::array<Rgb, 256>& colours,
                            std::span<std::uint8_t> rgb) {
  check_size(source, rgb.size(), static_cast<std::size_t>(width_) * height_ * 3);
  scale_into<3>(source, packed_rgb(colours), rgb.data(), static_cast<std::size_t>(width_) * 3);
}

void FrameScaler::scale_xrgb(const IndexedScreen& source, const std::array<Rgb, 256>& colours,
                             std::uint32_t* pixels, int pitch) {
  check_source(source);
  // The buffer's length is unknown here, so the caller must provide height_ rows of `pitch` words.
  if (pixels == nullptr || pitch < width_) {
    throw std::invalid_argument("frame scaler: the target rows are narrower than the picture");
  }
  scale_into<4>(source, packed_xrgb(colours), reinterpret_cast<std::uint8_t*>(pixels),
                static_cast<std::size_t>(pitch) * 4);
}

void FrameScaler::scale_indices(const IndexedScreen& source, std::span<std::uint8_t> indices) {
  check_size(source, indices.size(), static_cast<std::size_t>(width_) * height_);
  const Plan& plan = plan_for(source.width, source.height);
  const auto width = static_cast<std::size_t>(width_);
  // No source row is -1, so the first target row is always drawn and never copied from before the
  // buffer.
  int previous_row = -1;
  for (int y = 0; y < height_; ++y) {
    const int sy = plan.y.nearest[static_cast<std::size_t>(y)];
    std::uint8_t* out = indices.data() + static_cast<std::size_t>(y) * width;
    if (sy == previous_row) {
      std::memcpy(out, out - width, width);
      continue;
    }
    previous_row = sy;
    const std::uint8_t* line = source.pixels.data() + static_cast<std::size_t>(sy) *
                                                          static_cast<std::size_t>(source.width);
    for (std::size_t x = 0; x < width; ++x) out[x] = line[plan.x.nearest[x]];
  }
}

}  // namespace vgaintro::render
