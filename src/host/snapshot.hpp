// A snapshot of the machine at one retrace: image.bin (the image as it stands in memory),
// vram.bin (the 65,536-byte frame buffer window), dac.bin (768 bytes) and screen.png (what the
// display shows).
#pragma once

#include <filesystem>
#include <stdexcept>

#include "pc/pc.hpp"

namespace vgaintro::host {

class SnapshotError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

void write_snapshot(const pc::Pc& pc, const std::filesystem::path& dir);

// The RGB picture the display shows now: 320x400 scan lines in mode 13h.
void write_screen_png(const pc::Pc& pc, const std::filesystem::path& file);

}  // namespace vgaintro::host
