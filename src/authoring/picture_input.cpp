#include "authoring/picture_input.hpp"

#include <memory>
#include <stdexcept>

#include "authoring/palette_conversion.hpp"

#ifdef VGAINTRO_HAVE_IMAGEQUANT
#include <libimagequant.h>
#endif

namespace vgaintro::authoring {

namespace {

IndexedPicture keep_indexed(const PngPicture& png) {
  IndexedPicture out;
  out.pixels = png.indices;
  for (std::size_t i = 0; i < png.palette.size(); ++i) {
    bool exact = true;
    for (std::size_t c = 0; c < 3; ++c) {
      out.palette[3 * i + c] = to_6bit(png.palette[i][c]);
      exact = exact && is_exact_6bit(png.palette[i][c]);
    }
    if (!exact) ++out.inexact_entries;
  }
  return out;
}

#ifdef VGAINTRO_HAVE_IMAGEQUANT
struct LiqDeleter {
  void operator()(liq_attr* p) const { liq_attr_destroy(p); }
  void operator()(liq_image* p) const { liq_image_destroy(p); }
  void operator()(liq_result* p) const { liq_result_destroy(p); }
};

IndexedPicture quantise(const PngPicture& png, const std::bitset<256>& reserved) {
  std::vector<std::uint8_t> free_colours;
  for (int i = 0; i < 256; ++i) {
    if (!reserved.test(static_cast<std::size_t>(i)))
      free_colours.push_back(static_cast<std::uint8_t>(i));
  }
  if (free_colours.size() < 2) {
    throw std::runtime_error("fewer than 2 colours are left free for the picture");
  }
  std::unique_ptr<liq_attr, LiqDeleter> attr(liq_attr_create());
  liq_set_max_colors(attr.get(), static_cast<int>(free_colours.size()));
  // The DAC keeps 6 bits per component: let the quantiser work at that precision.
  liq_set_min_posterization(attr.get(), 2);
  liq_set_speed(attr.get(), 4);
  std::unique_ptr<liq_image, LiqDeleter> image(
      liq_image_create_rgba(attr.get(), png.rgba.data(), png.width, png.height, 0));
  if (!image) throw std::runtime_error("the picture cannot be quantised");
  liq_result* raw_result = nullptr;
  if (liq_image_quantize(image.get(), attr.get(), &raw_result) != LIQ_OK) {
    throw std::runtime_error("the picture cannot be quantised");
  }
  std::unique_ptr<liq_result, LiqDeleter> result(raw_result);
  liq_set_dithering_level(result.get(), 1.0f);
  std::vector<std::uint8_t> remapped(png.rgba.size() / 4);
  if (liq_write_remapped_image(result.get(), image.get(), remapped.data(), remapped.size()) !=
      LIQ_OK) {
    throw std::runtime_error("the picture cannot be quantised");
  }
  const liq_palette* palette = liq_get_palette(result.get());
  IndexedPicture out;
  out.quantised = true;
  for (unsigned k = 0; k < palette->count && k < free_colours.size(); ++k) {
    const std::size_t at = 3u * free_colours[k];
    out.palette[at] = to_6bit(palette->entries[k].r);
    out.palette[at + 1] = to_6bit(palette->entries[k].g);
    out.palette[at + 2] = to_6bit(palette->entries[k].b);
  }
  out.pixels.resize(remapped.size());
  for (std::size_t i = 0; i < remapped.size(); ++i) out.pixels[i] = free_colours[remapped[i]];
  return out;
}
#endif

}  // namespace

bool can_quantise() {
#ifdef VGAINTRO_HAVE_IMAGEQUANT
  return true;
#else
  return false;
#endif
}

IndexedPicture make_indexed_picture(const PngPicture& png, const std::bitset<256>& reserved) {
  if (png.indexed) return keep_indexed(png);
#ifdef VGAINTRO_HAVE_IMAGEQUANT
  return quantise(png, reserved);
#else
  (void)reserved;
  throw std::runtime_error(
      "this build cannot quantise RGB pictures (built without libimagequant); save the picture "
      "as an indexed PNG of 256 colours");
#endif
}

}  // namespace vgaintro::authoring
