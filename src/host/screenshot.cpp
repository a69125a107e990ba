/*
 * Saves one displayed frame as two PNG files and can tell beforehand why a directory would not
 * take them. write_screenshot encodes the raw pixels with palette and aspect, then scales the
 * shown screen and converts it to RGB through the same DAC. It does not run the directory check
 * itself.
 */
#include "host/screenshot.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <numeric>
#include <system_error>

#include "io/atomic_file.hpp"
#include "render/png_writer.hpp"

namespace vgaintro::host {

namespace {

constexpr int kScaledWidth = 1600;
constexpr int kScaledHeight = 1200;

// pHYs gives pixels per unit along each axis: a picture of w x h pixels filling a 4:3 screen
// has 3w pixels across for every 4h down.
render::PixelAspect four_by_three_aspect(int width, int height) {
  // For 320 x 200 this gives 960 and 800, reduced by their divisor 160 to 6:5; 720 x 400 gives
  // 27:20.
  std::uint32_t x = 3u * static_cast<std::uint32_t>(width);
  std::uint32_t y = 4u * static_cast<std::uint32_t>(height);
  const std::uint32_t g = std::gcd(x, y);
  return render::PixelAspect{x / g, y / g};
}

}  // namespace

std::string screenshot_directory_fault(const std::filesystem::path& directory) {
  const std::string name = "'" + directory.string() + "'";
  if (directory.empty()) return "the screenshot directory is empty; give a directory such as .";
  std::error_code ec;
  const auto status = std::filesystem::status(directory, ec);
  if (ec || !std::filesystem::exists(status)) {
    return name + " does not exist; create it or give another --screenshot-dir";
  }
  if (!std::filesystem::is_directory(status)) {
    return name + " is not a directory; give a directory to --screenshot-dir";
  }
  // Creating a file in a directory takes both write and search permission on it.
  if (access(directory.c_str(), W_OK | X_OK) != 0) {
    return name + " cannot be written: " + std::strerror(errno) +
           "; give a writable --screenshot-dir";
  }
  return "";
}

render::IndexedScreen scale_nearest(const render::IndexedScreen& screen, int width, int height) {
  render::IndexedScreen out{width, height, {}};
  out.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    // The row centre (y + 0.5) * source / target, doubled to stay in integers. From 400 rows to
    // 1200, y = 2 gives 2000 / 2400 = 0 and y = 3 gives 2800 / 2400 = 1; the last, y = 1199, gives
    // 399, so the index stays inside the source.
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
  io::write_file(files.indexed, render::encode_indexed_png(
                                    source.raw.width, source.raw.height, source.raw.pixels, colours,
                                    four_by_three_aspect(source.raw.width, source.raw.height)));
  // The indexed file is already in place here, so a failure from now on leaves it without its
  // scaled partner.
  const auto scaled = scale_nearest(source.shown, kScaledWidth, kScaledHeight);
  io::write_file(files.scaled, render::encode_rgb_png(scaled.width, scaled.height,
                                                      render::to_rgb(scaled, source.dac)));
  return files;
}

}  // namespace vgaintro::host
