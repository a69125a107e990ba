// A presentation stopped at its frame loop: an image from the test builder on a PC in mode 13h,
// with working_palette and scroll_phase prepared as the straight run prepares them, so tests can
// run frames one by one and look at the strip, the screen and the colour registers in between.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "image/fields.hpp"
#include "image/named_values.hpp"
#include "image_builder.hpp"
#include "machine/display_services.hpp"
#include "program/program.hpp"
#include "scroller/colour_cycling.hpp"
#include "scroller/scroll_frame.hpp"

namespace vgaintro::testing {

using Colour = std::array<std::uint8_t, 3>;

class ScrollerRig {
 public:
  explicit ScrollerRig(const ImageBuilder& builder) : image(builder.build()) {
    machine::set_video_mode(pc, pc::kMode13);
    pc.load_program(image.bytes());
    std::ranges::copy(fields::picture_palette.span(image),
                      fields::working_palette.span(image).begin());
    fields::scroll_phase.set(image,
                             static_cast<std::uint8_t>(fields::glyph_width.get(image) & 0xFF));
  }
  ScrollerRig(const ScrollerRig&) = delete;
  ScrollerRig& operator=(const ScrollerRig&) = delete;

  // One pass of the main loop without the key test.
  void frame() {
    scroller::scroll_frame(program);
    scroller::cycle_step(program);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }

  [[nodiscard]] std::uint8_t screen(std::uint32_t offset) const {
    return pc.video_memory()[offset & 0xFFFF];
  }
  [[nodiscard]] std::vector<std::uint8_t> window() const {
    const auto vram = pc.video_memory();
    return {vram.begin(), vram.begin() + pc::kGraphicsWindowSize};
  }
  [[nodiscard]] std::uint8_t strip(std::size_t index) const {
    return fields::scroll_buffer.get(image, index);
  }
  [[nodiscard]] Colour dac(std::uint8_t k) const {
    const auto r = pc.dac().registers();
    return {r[3u * k], r[3u * k + 1], r[3u * k + 2]};
  }
  [[nodiscard]] Colour working(std::uint8_t k) const { return colour(fields::working_palette, k); }
  [[nodiscard]] Colour picture(std::uint8_t k) const { return colour(fields::picture_palette, k); }

  image::IntroImage image;
  pc::Pc pc;
  Program program{image, pc};

 private:
  [[nodiscard]] Colour colour(const image::Bytes& palette, std::uint8_t k) const {
    const auto p = palette.span(image);
    return {p[3u * k], p[3u * k + 1], p[3u * k + 2]};
  }
};

// Byte text: glyph codes and commands as they stand in scroll_text.
using Text = std::vector<std::uint8_t>;

inline Text operator+(Text a, const Text& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

inline Text repeat(const Text& t, int times) {
  Text out;
  for (int i = 0; i < times; ++i) out = out + t;
  return out;
}

}  // namespace vgaintro::testing
