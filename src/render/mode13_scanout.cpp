/*
 * Turns video memory into the 320 x 400 colour indices that a mode 13h display shows, and such
 * indices into RGB bytes. The scan-out asks for the start offset of each scan line and copies 320
 * bytes from there into a new screen. The inputs are only read, so the result is a snapshot that
 * later changes to the machine leave alone.
 */
#include "render/mode13_scanout.hpp"

#include <algorithm>
#include <cstring>

namespace vgaintro::render {

std::uint32_t mode13_line_offset(int y, std::uint16_t start_address, std::uint16_t line_compare) {
  const auto line = static_cast<std::uint32_t>(y);
  if (line <= line_compare) {
    return (4u * start_address + kMode13Width * (line / 2)) % pc::kVideoMemorySize;
  }
  return kMode13Width * ((line - line_compare - 1) / 2) % pc::kVideoMemorySize;
}

IndexedScreen scan_out_mode13(std::span<const std::uint8_t, pc::kVideoMemorySize> video_memory,
                              std::uint16_t start_address, std::uint16_t line_compare) {
  IndexedScreen screen;
  screen.pixels.resize(static_cast<std::size_t>(screen.width * screen.height));
  for (int y = 0; y < screen.height; ++y) {
    const std::uint32_t at = mode13_line_offset(y, start_address, line_compare);
    auto* out = screen.pixels.data() + static_cast<std::size_t>(y * screen.width);
    // A line that runs past the end of video memory continues from its start.
    const std::size_t first =
        std::min<std::size_t>(static_cast<std::size_t>(screen.width), pc::kVideoMemorySize - at);
    // An offset of 262140 gives 4 bytes here and 316 from offset 0; when the line fits, the second
    // copy has length zero.
    std::memcpy(out, video_memory.data() + at, first);
    std::memcpy(out + first, video_memory.data(), static_cast<std::size_t>(screen.width) - first);
  }
  return screen;
}

IndexedScreen scan_out_mode13(const pc::Pc& pc) {
  return scan_out_mode13(pc.video_memory(), pc.crtc().start_address(), pc.crtc().line_compare());
}

std::vector<std::uint8_t> to_rgb(const IndexedScreen& screen,
                                 std::span<const std::uint8_t, 768> dac) {
  const auto colours = palette_colours(dac);
  std::vector<std::uint8_t> rgb;
  rgb.reserve(screen.pixels.size() * 3);
  for (std::uint8_t index : screen.pixels) {
    const Rgb c = colours[index];
    rgb.push_back(c.r);
    rgb.push_back(c.g);
    rgb.push_back(c.b);
  }
  return rgb;
}

}  // namespace vgaintro::render
