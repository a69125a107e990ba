#include "demo/demo_intro.hpp"

#include "image/fields.hpp"
#include "image/stored_values.hpp"

namespace vgaintro::demo {

// A plain placeholder until the real demo content lands: stored values and a grey ramp.
image::IntroImage make_demo_intro() {
  image::IntroImage image;
  image::write_stored_values(image);
  auto palette = fields::picture_palette.span(image);
  for (std::size_t k = 0; k < 256; ++k) {
    palette[3 * k] = palette[3 * k + 1] = palette[3 * k + 2] = static_cast<std::uint8_t>(k / 4);
  }
  auto pixels = fields::picture_pixels.span(image);
  for (std::size_t i = 0; i + 6 < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i % 320 * 4 / 5);
  return image;
}

}  // namespace vgaintro::demo
