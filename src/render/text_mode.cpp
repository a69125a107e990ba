/*
 * Renders the text screen in two steps: capture_text_screen copies the visible cells and cursor
 * state out of the machine, and compose_text_mode paints them with a font. The second step works
 * from the copy alone, so one capture can be drawn again with another font or blink phase. The
 * output holds DAC register numbers, not colours.
 */
#include "render/text_mode.hpp"

#include <algorithm>

#include "pc/default_palettes.hpp"
#include "pc/ports.hpp"

namespace vgaintro::render {

namespace {

constexpr std::uint8_t kCursorDisabled = 0x20;
constexpr std::uint8_t kScanLineMask = 0x1F;
constexpr std::uint8_t kBlinkBit = 0x80;
constexpr std::uint8_t kFirstLineCharacter = 0xC0;
constexpr std::uint8_t kLastLineCharacter = 0xDF;

}  // namespace

TextScreen capture_text_screen(const pc::Pc& pc) {
  TextScreen s;
  const auto& crtc = pc.crtc();
  const std::uint16_t start = crtc.start_address();
  const auto vram = pc.video_memory();
  // Text memory is addressed in character cells (words); the text window holds 16K of them.
  constexpr std::uint32_t window_cells = pc::kTextWindowSize / 2;
  for (std::uint32_t cell = 0; cell < kTextCellBytes / 2; ++cell) {
    // Cells wrap inside the text window: with a start of 16383, cell 0 is read at byte 32766 and
    // cell 1 at byte 0.
    const std::uint32_t at = (start + cell) % window_cells * 2;
    s.cells[cell * 2] = vram[at];
    s.cells[cell * 2 + 1] = vram[at + 1];
  }
  // The difference wraps at 16 bits: a start of 100 and a cursor at 50 give 65486, which matches
  // none of the 2000 cells, so no cursor is drawn.
  s.cursor_location = static_cast<std::uint16_t>(crtc.cursor_location() - start);
  s.cursor_start = crtc.reg(pc::kCrtcCursorStart);
  s.cursor_end = crtc.reg(pc::kCrtcCursorEnd);
  return s;
}

void compose_text_mode(const TextScreen& screen, const TextFont& font, BlinkPhase phase,
                       std::span<std::uint8_t, kTextModeWidth * kTextModeHeight> out) {
  const int cursor_cell = screen.cursor_location;
  const int cursor_first = screen.cursor_start & kScanLineMask;
  const int cursor_last = screen.cursor_end & kScanLineMask;
  // A start line below the end line shows no cursor on the VGA.
  const bool cursor_shown =
      phase.cursor_on && !(screen.cursor_start & kCursorDisabled) && cursor_first <= cursor_last;
  for (int cell = 0; cell < kTextColumns * kTextRows; ++cell) {
    const std::uint8_t ch = screen.cells[static_cast<std::size_t>(cell * 2)];
    const std::uint8_t attr = screen.cells[static_cast<std::size_t>(cell * 2 + 1)];
    // Attribute 9Eh selects foreground 14 on background 1 and blinks.
    const std::uint8_t fg = pc::kTextColourRegisters[attr & 0x0F];
    const std::uint8_t bg = pc::kTextColourRegisters[(attr >> 4) & 0x07];
    // Only the dots are blanked in the off phase; the background and the cursor are still painted.
    const bool glyph_hidden = (attr & kBlinkBit) && !phase.characters_on;
    const bool line_character = ch >= kFirstLineCharacter && ch <= kLastLineCharacter;
    const auto& glyph = font.glyphs[ch];
    const int x0 = (cell % kTextColumns) * kCellWidth;
    const int y0 = (cell / kTextColumns) * kCellHeight;
    for (int line = 0; line < kCellHeight; ++line) {
      // A glyph row of 01h becomes 003h for a line character, lighting dots 8 and 9, and 002h for
      // others.
      std::uint16_t dots = glyph_hidden ? 0 : glyph[static_cast<std::size_t>(line)];
      // Nine dots, the leftmost in bit 8.
      dots = static_cast<std::uint16_t>(dots << 1 | (line_character ? (dots & 1) : 0));
      // Applied after the glyph, so the cursor replaces the dots with a solid bar in the cell's
      // foreground colour. End lines above 15 just reach the cell's bottom.
      if (cursor_shown && cell == cursor_cell && line >= cursor_first && line <= cursor_last) {
        dots = 0x1FF;
      }
      auto* row = out.data() + static_cast<std::size_t>((y0 + line) * kTextModeWidth + x0);
      for (int x = 0; x < kCellWidth; ++x) row[x] = (dots >> (8 - x)) & 1 ? fg : bg;
    }
  }
}

IndexedScreen compose_text_mode(const TextScreen& screen, const TextFont& font, BlinkPhase phase) {
  IndexedScreen s{kTextModeWidth, kTextModeHeight, {}};
  // The fixed-size span below requires exactly 720 x 400 = 288000 elements, so the resize has to
  // come first.
  s.pixels.resize(static_cast<std::size_t>(kTextModeWidth * kTextModeHeight));
  compose_text_mode(screen, font, phase,
                    std::span<std::uint8_t, kTextModeWidth * kTextModeHeight>(s.pixels));
  return s;
}

}  // namespace vgaintro::render
