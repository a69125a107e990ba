// The closing 80 x 25 text screen from a project file: ANSI art (.ans: CP437 bytes with SGR
// colours and cursor moves), raw cells (.bin), or UTF-8 text in one colour.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vgaintro::authoring {

using TextScreen = std::array<std::uint8_t, 4000>;

// Reads ANSI art: ESC [ ... m sets colours (0 reset, 1 bright, 5 blink, 30-37, 40-47, 39, 49),
// ESC [ A/B/C/D/H/f/s/u/J/K move the cursor and clear; CR, LF, TAB and backspace move it; text
// wraps at column 80. Everything from the first SUB (1Ah, where a SAUCE record begins) is
// ignored, and so are rows below the 25th. `rows_cut` receives how many rows were cut.
TextScreen screen_from_ansi(std::span<const std::uint8_t> file, int* rows_cut = nullptr);

// An error in a text file at byte `offset`.
class ScreenTextError : public std::runtime_error {
 public:
  ScreenTextError(std::size_t offset, const std::string& message)
      : std::runtime_error(message), offset_(offset) {}
  [[nodiscard]] std::size_t offset() const { return offset_; }

 private:
  std::size_t offset_;
};

// UTF-8 text, one line per row, every cell in `attribute`. Characters outside code page 437,
// lines longer than 80 characters and more than 25 lines are errors.
TextScreen screen_from_text(std::string_view text, std::uint8_t attribute);

}  // namespace vgaintro::authoring
