// A snapshot of the machine at one retrace, or at the end of a run: image.bin (the image as it
// stands in memory), vram.bin (the 65,536-byte frame buffer window), dac.bin (768 bytes),
// screen.png (what the display shows), text.bin (the 4,000 bytes of the 80x25 text screen) and
// text.txt (that screen as UTF-8 text). Every file is written whole or not at all.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>

#include "pc/pc.hpp"

namespace vgaintro::host {

class SnapshotError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Creates `dir` when missing and makes sure files can be written there, so that a directory
// that cannot be used is reported before a run starts. Throws SnapshotError.
void prepare_snapshot_dir(const std::filesystem::path& dir);

void write_snapshot(const pc::Pc& pc, const std::filesystem::path& dir);

// The RGB picture the display shows now (render::displayed_screen). A missing console font is a
// render::FontError.
void write_screen_png(const pc::Pc& pc, const std::filesystem::path& file);

// The 80x25 text screen as UTF-8: 25 lines, CP437 mapped to Unicode, blanks at the ends of the
// lines trimmed. `cells` holds character/attribute pairs; missing cells are blank.
std::string text_screen_utf8(std::span<const std::uint8_t> cells);

}  // namespace vgaintro::host
