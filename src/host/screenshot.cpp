#include "host/screenshot.hpp"

#include <numeric>

#include "render/png_writer.hpp"

namespace vgaintro::host {

namespace {

constexpr int kScaledWidth = 1600;
constexpr int kScaledHeight = 1200;

// pHYs gives pixels per unit along each axis: a picture of w x h pixels filling a 4:3 screen
// has 3w pixels across for every 4h down.
render::PixelAspect four_by_three_aspect(int width, int height) {
  std::uint32_t x = 3u * static_cast<std::uint32_t>(width);
  std::uint32_t y = 4u * static_cast<std::uint32_t>(height);
  const std::uint32_t g = std::gcd(x, y);
  return render::PixelAspect{x / g, y / g};
}

}  // namespace

render::IndexedScreen scale_nearest(const render::IndexedScreen& screen, int width, int height) {
  render::IndexedScreen out{width, height, {}};
  out.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    const int sy = static_cast<int>((2LL * y + 1) * screen.height / (2LL * height));
    for (int x = 0; x < width; ++x) {
      const int sx = static_cast<int>((2LL * x + 1) * screen.width / (2LL * width));
      out.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                 static_cast<std::size_t>(x)] =
          screen.pixels[static_cast<std::size_t>(sy) * static_cast<std::size_t>(screen.width) +
                        static_cast<std::size_t>(sx)];
    }
  }
  return out;
}

ScreenshotFiles write_screenshot(const std::filesystem::path& directory, const std::string& stem,
                                 const ScreenshotSource& source) {
  ScreenshotFiles files{directory / (stem + ".png"), directory / (stem + "-4x3.png")};
  const auto colours = render::palette_colours(source.dac);
  render::write_indexed_png(files.indexed, source.raw.width, source.raw.height, source.raw.pixels,
                            colours, four_by_three_aspect(source.raw.width, source.raw.height));
  const auto scaled = scale_nearest(source.shown, kScaledWidth, kScaledHeight);
  render::write_rgb_png(files.scaled, scaled.width, scaled.height,
                        render::to_rgb(scaled, source.dac));
  return files;
}

}  // namespace vgaintro::host
