// The demo's font sheet: one cell of 32 x 31 pixels per character of the bitmap font, on a grid
// of ten cells a row, drawn in the font colours of the demo palette.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace vgaintro::demo {

inline constexpr int kCellWidth = 32;
inline constexpr int kCellHeight = 31;
inline constexpr int kSheetColumns = 10;
inline constexpr int kSheetWidth = 320;

// Sheet offset (y * 320 + x) of the top-left pixel of cell `cell`.
std::uint16_t cell_offset(int cell);

// Draws every cell into the 64,000-byte sheet; the bytes outside the cells are left alone.
void draw_font_sheet(std::span<std::uint8_t, 64000> sheet);

// Per byte value, the sheet offset of its glyph: capitals and small letters share a cell, the
// space and every code the font lacks take the blank cell at offset 0.
std::array<std::uint16_t, 256> font_glyph_offsets();

}  // namespace vgaintro::demo
