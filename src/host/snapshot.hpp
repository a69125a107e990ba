// A snapshot of the machine at one retrace: image.bin (the image as it stands in memory),
// vram.bin (the 65,536-byte frame buffer window), dac.bin (768 bytes) and screen.png (what the
// display shows).
#pragma once

#include <filesystem>
#include <stdexcept>

#include "pc/pc.hpp"
#include "render/mode13_scanout.hpp"

namespace vgaintro::host {

class SnapshotError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

void write_snapshot(const pc::Pc& pc, const std::filesystem::path& dir);

// What the display shows at retrace `frame`: 320x400 scan lines in mode 13h, else the 720x400
// dots of the text screen, whose blinking follows the frame count.
render::IndexedScreen displayed_screen(const pc::Pc& pc, std::uint64_t frame);

// The RGB picture the display shows now: 320x400 scan lines in mode 13h.
void write_screen_png(const pc::Pc& pc, const std::filesystem::path& file);

}  // namespace vgaintro::host
