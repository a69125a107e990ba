// Tile transitions: the picture copied onto the screen, or the screen cleared, one 20x20 tile
// per frame in the order of a table.
#pragma once

#include <cstdint>

#include "image/field_views.hpp"
#include "program/program.hpp"

namespace vgaintro::transitions {

inline constexpr int kTileSize = 20;
inline constexpr int kTileRows = 10;

// A TileCode: tile row in bits 7-4, tile column in bits 3-0.
[[nodiscard]] constexpr int tile_row(std::uint8_t code) { return code >> 4; }
[[nodiscard]] constexpr int tile_column(std::uint8_t code) { return code & 0x0F; }
// The offset of the tile's top-left pixel, in frame_buffer and in picture_pixels alike.
[[nodiscard]] constexpr std::uint32_t tile_offset(std::uint8_t code) {
  return static_cast<std::uint32_t>(6400 * tile_row(code) + kTileSize * tile_column(code));
}

void reveal_tiles(Program& program);
void erase_tiles(Program& program);

// The 160 entries of `order` (reveal_order or erase_order), one per frame, under tile_mode.
void run_tile_sequence(Program& program, const image::Bytes& order);

void copy_tile(Program& program, std::uint8_t code);
void clear_tile(Program& program, std::uint8_t code);

}  // namespace vgaintro::transitions
