// What the display shows in text mode 03h: 80 x 25 cells of 9 x 16 dots, 720 x 400. The
// attribute byte picks a foreground (bits 0-3) and a background (bits 4-6) of the 16 text
// colours, which the attribute controller maps to DAC registers; bit 7 makes the character
// blink. Line-drawing characters C0h-DFh repeat their 8th dot in the 9th so that lines join.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "pc/pc.hpp"
#include "render/mode13_scanout.hpp"
#include "render/psf_font.hpp"

namespace vgaintro::render {

inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;
inline constexpr int kTextCellBytes = kTextColumns * kTextRows * 2;
inline constexpr int kCellWidth = 9;
inline constexpr int kCellHeight = 16;
inline constexpr int kTextModeWidth = kTextColumns * kCellWidth;  // 720
inline constexpr int kTextModeHeight = kTextRows * kCellHeight;   // 400

// The adapter state the text display reads.
struct TextScreen {
  std::array<std::uint8_t, kTextCellBytes> cells{};  // character, attribute, from the start
  std::uint16_t cursor_location = 0;                 // CRTC 0Eh/0Fh, relative to the start
  std::uint8_t cursor_start = 0x0D;                  // CRTC 0Ah: bit 5 hides the cursor
  std::uint8_t cursor_end = 0x0E;                    // CRTC 0Bh
};

TextScreen capture_text_screen(const pc::Pc& pc);

// The VGA derives both blinks from the frame count: the cursor changes every 8 frames, blinking
// characters every 16.
struct BlinkPhase {
  bool cursor_on = true;
  bool characters_on = true;
};
constexpr BlinkPhase blink_phase_at(std::uint64_t frame) {
  return BlinkPhase{(frame / 8) % 2 == 0, (frame / 16) % 2 == 0};
}

// The DAC register shown at each of the 720 x 400 dots.
void compose_text_mode(const TextScreen& screen, const TextFont& font, BlinkPhase phase,
                       std::span<std::uint8_t, kTextModeWidth * kTextModeHeight> out);
IndexedScreen compose_text_mode(const TextScreen& screen, const TextFont& font, BlinkPhase phase);

}  // namespace vgaintro::render
