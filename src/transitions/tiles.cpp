#include "transitions/tiles.hpp"

#include <algorithm>
#include <span>

#include "image/fields.hpp"
#include "image/named_values.hpp"
#include "machine/display_services.hpp"
#include "transitions/picture_routines.hpp"

namespace vgaintro::transitions {

namespace {

constexpr int kRowBytes = 320;

// A code whose row nibble is 10..15 names no tile: its lines would lie past the 64,000 bytes
// of the picture and of the screen, so it draws nothing (its entry still takes its frame).
bool names_a_tile(std::uint8_t code) { return tile_row(code) < kTileRows; }

template <typename Line>
void for_each_tile_line(std::uint8_t code, Line line) {
  if (!names_a_tile(code)) return;
  std::uint32_t offset = tile_offset(code);
  for (int y = 0; y < kTileSize; ++y) {
    line(offset);
    offset += kRowBytes;
  }
}

}  // namespace

void copy_tile(Program& program, std::uint8_t code) {
  const auto pixels = fields::picture_pixels.span(program.image);
  const auto screen = machine::frame_buffer(program.pc);
  for_each_tile_line(code, [&](std::uint32_t offset) {
    const auto tile = pixels.subspan(offset, kTileSize);
    std::copy(tile.begin(), tile.end(), screen.begin() + offset);
  });
}

void clear_tile(Program& program, std::uint8_t code) {
  const auto screen = machine::frame_buffer(program.pc);
  for_each_tile_line(code, [&](std::uint32_t offset) {
    std::fill_n(screen.begin() + offset, kTileSize, std::uint8_t{0});
  });
}

void run_tile_sequence(Program& program, const image::Bytes& order) {
  fields::tile_index.set(program.image, 0);
  do {
    const std::uint8_t code = order.get(program.image, fields::tile_index.get(program.image));
    if (fields::tile_mode.get(program.image) == image::TILE_COPY) {
      copy_tile(program, code);
    } else {
      clear_tile(program, code);
    }
    machine::wait_retrace(program.pc);
    fields::tile_index.set(program.image,
                           static_cast<std::uint16_t>(fields::tile_index.get(program.image) + 1));
  } while (fields::tile_index.get(program.image) != image::kTilesPerSequence);
}

void reveal_tiles(Program& program) {
  // The screen, still all colour 0, takes the picture's colour 0 at once.
  upload_picture_palette(program);
  fields::tile_mode.set(program.image, image::TILE_COPY);
  run_tile_sequence(program, fields::reveal_order);
}

void erase_tiles(Program& program) {
  // The palette stays as the main loop left it: cleared tiles show register 0 as it is now.
  fields::tile_mode.set(program.image, image::TILE_CLEAR);
  run_tile_sequence(program, fields::erase_order);
}

}  // namespace vgaintro::transitions
