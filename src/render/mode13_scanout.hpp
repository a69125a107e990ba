// What the display shows in mode 13h: 400 scan lines of 320 pixels, each memory row shown on
// two lines. Above and on the line compare the display reads from the start address, from the
// next line on it reads the frame buffer from offset 0.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "pc/pc.hpp"
#include "render/colour.hpp"

namespace vgaintro::render {

inline constexpr int kMode13Width = 320;
inline constexpr int kMode13Rows = 200;  // of the frame buffer, each shown on two scan lines
inline constexpr int kMode13ScanLines = 2 * kMode13Rows;

// The colour index shown at each of the 320 x 400 scan-line pixels.
struct IndexedScreen {
  int width = kMode13Width;
  int height = kMode13ScanLines;
  std::vector<std::uint8_t> pixels;  // width * height colour indices
};

// The memory offset (in the 256 KB video memory) that scan line `y` shows first.
std::uint32_t mode13_line_offset(int y, std::uint16_t start_address, std::uint16_t line_compare);

IndexedScreen scan_out_mode13(std::span<const std::uint8_t, pc::kVideoMemorySize> video_memory,
                              std::uint16_t start_address, std::uint16_t line_compare);

IndexedScreen scan_out_mode13(const pc::Pc& pc);

// RGB bytes (3 per pixel) of an indexed screen under the DAC's colours.
std::vector<std::uint8_t> to_rgb(const IndexedScreen& screen,
                                 std::span<const std::uint8_t, 768> dac);

}  // namespace vgaintro::render
