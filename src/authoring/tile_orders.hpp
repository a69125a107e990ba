// Orders of the 160 tiles (16 columns x 10 rows of 20 x 20 pixels) for the tile transitions.
// A tile code holds the tile's row in its high nibble and its column in the low one.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vgaintro::authoring {

using TileOrder = std::array<std::uint8_t, 160>;

// The names of the presets, for messages: rows, columns, spiral-in, spiral-out, diagonal,
// checker, random.
inline constexpr std::string_view kTilePresetNames =
    "rows, columns, spiral-in, spiral-out, diagonal, checker, random";

// A preset by name; `seed` steers random (the same seed always gives the same order).
std::optional<TileOrder> tile_preset(std::string_view name, std::uint32_t seed);

// True when the code names a tile of the grid (rows 0..9).
constexpr bool is_tile_code(std::int64_t code) { return code >= 0 && code <= 0x9F; }

}  // namespace vgaintro::authoring
