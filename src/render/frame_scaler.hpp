// Scales what the display shows (colour indices of 320x400 scan lines, or 720x400 text dots) to
// a picture of any size. A target that is a whole multiple of the source takes the exact path:
// every source pixel becomes a block of identical pixels; so does a height that is a whole
// multiple of the 200 rows while the scan lines pair up (1600x1000 with square pixels). Any other
// size is sharp bilinear: the source is first enlarged by the largest whole factor that fits
// (nearest neighbour), and only that enlargement is filtered linearly to the target, so edges stay
// one pixel soft at most. Colours go through a 256-entry table once per frame, never per pixel
// through a generic path.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "render/colour.hpp"
#include "render/mode13_scanout.hpp"

namespace vgaintro::render {

class FrameScaler {
 public:
  FrameScaler(int width, int height);

  [[nodiscard]] int width() const { return width_; }
  [[nodiscard]] int height() const { return height_; }

  // True when a `source_width` x `source_height` picture scales to this size exactly.
  [[nodiscard]] bool exact_for(int source_width, int source_height) const;

  // Packed RGB, 3 bytes per pixel: width() * height() * 3 bytes.
  void scale_rgb(const IndexedScreen& source, const std::array<Rgb, 256>& colours,
                 std::span<std::uint8_t> rgb);

  // The same pixels as 32-bit words 0xFFRRGGBB (a window's texture), height() rows of
  // `pitch` words from `pixels`, of which the first width() are written.
  void scale_xrgb(const IndexedScreen& source, const std::array<Rgb, 256>& colours,
                  std::uint32_t* pixels, int pitch);

  // Colour indices (for indexed formats, which cannot hold blended colours): each target pixel
  // takes the source pixel under its centre, which is exact for whole multiples.
  void scale_indices(const IndexedScreen& source, std::span<std::uint8_t> indices);

 private:
  // For each target coordinate along one axis: the two source coordinates to blend and the
  // weight of the second in 1/256.
  struct Axis {
    std::vector<int> first, second;
    std::vector<std::uint16_t> weight;
    std::vector<int> nearest;
  };
  struct Plan {
    int source_width = 0, source_height = 0;
    bool exact = false;
    Axis x, y;
  };
  const Plan& plan_for(int source_width, int source_height);
  // Pixels of `bytes` (3 or 4) bytes each from `packed`, rows `pitch` bytes apart. Every byte
  // of a pixel is filtered on its own, so any order of channels scales alike. The pixel size is
  // a template argument so that the per-pixel loops know it when compiled.
  template <std::size_t bytes>
  void scale_into(const IndexedScreen& source, const std::array<std::uint32_t, 256>& packed,
                  std::uint8_t* target, std::size_t pitch);

  int width_;
  int height_;
  std::vector<Plan> plans_;  // one per source size met so far (two in practice)
  std::vector<std::uint8_t> source_rgb_;
  std::vector<std::uint16_t> filtered_rows_;  // each source row filtered across, x 256
};

}  // namespace vgaintro::render
