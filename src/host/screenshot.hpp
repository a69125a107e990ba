// Screenshots of what the display shows: the raw picture as an indexed PNG with its palette and
// the pixel aspect the monitor gave it, and the picture as seen, upscaled to 4:3.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "render/mode13_scanout.hpp"

namespace vgaintro::host {

struct ScreenshotFiles {
  std::filesystem::path indexed;  // raw pixels, palette, pHYs
  std::filesystem::path scaled;   // RGB at 4:3
};

// The displayed frame: its raw pixels (mode 13h: the 320 x 200 frame buffer; text mode: the
// 720 x 400 dots), the scan lines the display shows (320 x 400 or 720 x 400) and the DAC.
struct ScreenshotSource {
  render::IndexedScreen raw;
  render::IndexedScreen shown;
  std::span<const std::uint8_t, 768> dac;
};

// Writes `<stem>.png` and `<stem>-4x3.png` in `directory`, each whole or not at all (through
// io::write_file). The 4:3 picture is the shown screen
// scaled by whole factors where they exist (320 x 400 five times across, three times down:
// 1600 x 1200) and by nearest neighbour to 1600 x 1200 otherwise. Throws render::PngError or
// io::WriteError.
ScreenshotFiles write_screenshot(const std::filesystem::path& directory, const std::string& stem,
                                 const ScreenshotSource& source);

// Why screenshots cannot be written into `directory` (it does not exist, is not a directory,
// is not writable), or "" when they can.
std::string screenshot_directory_fault(const std::filesystem::path& directory);

// Nearest-neighbour scaling of an indexed screen, each target pixel taking the source pixel
// under its centre.
render::IndexedScreen scale_nearest(const render::IndexedScreen& screen, int width, int height);

}  // namespace vgaintro::host
