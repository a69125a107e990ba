#include "authoring/picture_input.hpp"

#include <memory>
#include <stdexcept>

#include "authoring/palette_conversion.hpp"
#include "io/shared_library.hpp"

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
// libimagequant runs its loops on OpenMP threads, one a core, which then spin for a while waiting
// for more work: for a 320 x 200 picture they cost three times the build's own processor time
// and make it slower, not faster. The quantiser is given the calling thread alone; it makes the
// same palette and pixels on any number of threads.
void quantise_on_this_thread() {
  static const io::SharedLibrary openmp("libgomp.so.1", io::SharedLibrary::Open::only_if_loaded);
  static const auto set_threads = openmp.get<void (*)(int)>("omp_set_num_threads");
  // Per thread: each of a batch's threads says it before its own quantising.
  if (set_threads != nullptr) set_threads(1);
}

struct LiqDeleter {
  void operator()(liq_attr* p) const { liq_attr_destroy(p); }
  void operator()(liq_image* p) const { liq_image_destroy(p); }
  void operator()(liq_result* p) const { liq_result_destroy(p); }
};

IndexedPicture quantise(const PngPicture& png, const std::bitset<256>& reserved,
                        const FixedColours& fixed) {
  std::vector<std::uint8_t> free_colours;
  std::vector<std::uint8_t> fixed_colours;
  for (std::size_t i = 0; i < 256; ++i) {
    if (fixed[i]) {
      fixed_colours.push_back(static_cast<std::uint8_t>(i));
    } else if (!reserved.test(i)) {
      free_colours.push_back(static_cast<std::uint8_t>(i));
    }
  }
  if (free_colours.size() + fixed_colours.size() < 2) {
    throw std::runtime_error("fewer than 2 colours are left free for the picture");
  }
  std::unique_ptr<liq_attr, LiqDeleter> attr(liq_attr_create());
  liq_set_max_colors(attr.get(), static_cast<int>(free_colours.size() + fixed_colours.size()));
  // The DAC keeps 6 bits per component: let the quantiser work at that precision.
  liq_set_min_posterization(attr.get(), 2);
  liq_set_speed(attr.get(), 4);
  std::unique_ptr<liq_image, LiqDeleter> image(
      liq_image_create_rgba(attr.get(), png.rgba.data(), png.width, png.height, 0));
  if (!image) throw std::runtime_error("the picture cannot be quantised");
  for (std::uint8_t index : fixed_colours) {
    const auto& c = *fixed[index];
    const auto eight = [](std::uint8_t v) {
      return static_cast<unsigned char>((v * 255 + 31) / 63);
    };
    liq_image_add_fixed_color(image.get(), liq_color{eight(c[0]), eight(c[1]), eight(c[2]), 255});
  }
  liq_result* raw_result = nullptr;
  quantise_on_this_thread();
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
  // Each entry of the quantiser's palette goes to a colour index: a fixed colour to its own
  // index, the others to the free indices in turn.
  std::array<std::uint8_t, 256> index_of{};
  std::array<bool, 256> fixed_taken{};
  std::size_t next_free = 0;
  for (unsigned k = 0; k < palette->count && k < 256; ++k) {
    const std::array<std::uint8_t, 3> six = {to_6bit(palette->entries[k].r),
                                             to_6bit(palette->entries[k].g),
                                             to_6bit(palette->entries[k].b)};
    std::optional<std::uint8_t> target;
    for (std::uint8_t f : fixed_colours) {
      if (!fixed_taken[f] && *fixed[f] == six) {
        target = f;
        fixed_taken[f] = true;
        break;
      }
    }
    if (!target && next_free < free_colours.size()) target = free_colours[next_free++];
    if (!target) target = fixed_colours.empty() ? free_colours.back() : fixed_colours.back();
    index_of[k] = *target;
    std::copy(six.begin(), six.end(), out.palette.begin() + 3 * *target);
  }
  for (std::uint8_t f : fixed_colours)
    std::copy(fixed[f]->begin(), fixed[f]->end(), out.palette.begin() + 3 * f);
  out.pixels.resize(remapped.size());
  for (std::size_t i = 0; i < remapped.size(); ++i) out.pixels[i] = index_of[remapped[i]];
  return out;
}
#endif

}  // namespace

// Tests the same macro as make_indexed_picture, so false means that an RGB picture would make that
// function throw.
bool can_quantise() {
#ifdef VGAINTRO_HAVE_IMAGEQUANT
  return true;
#else
  return false;
#endif
}

IndexedPicture make_indexed_picture(const PngPicture& png, const std::bitset<256>& reserved,
                                    const FixedColours& fixed) {
  if (png.indexed) {
    IndexedPicture out = keep_indexed(png);
    // Only the palette changes here: pixels already using a fixed index take on its colour. The
    // reserved set is not consulted for indexed pictures, and the inexact count still reflects the
    // PNG's own palette.
    for (std::size_t i = 0; i < 256; ++i) {
      if (fixed[i]) std::copy(fixed[i]->begin(), fixed[i]->end(), out.palette.begin() + 3 * i);
    }
    return out;
  }
#ifdef VGAINTRO_HAVE_IMAGEQUANT
  return quantise(png, reserved, fixed);
#else
  (void)reserved;
  throw std::runtime_error(
      "this build cannot quantise RGB pictures (built without libimagequant); save the picture "
      "as an indexed PNG of 256 colours");
#endif
}

}  // namespace vgaintro::authoring
