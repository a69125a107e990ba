// The named values that the settings and the text of an intro image take.
#pragma once

#include <cstdint>

namespace vgaintro::image {

inline constexpr std::uint8_t STARTUP_NONE = 1;
inline constexpr std::uint8_t STARTUP_FADE_OUT = 2;

inline constexpr std::uint8_t INTRO_SHOW = 1;
inline constexpr std::uint8_t INTRO_FADE_IN = 2;
inline constexpr std::uint8_t INTRO_TILES = 3;
inline constexpr std::uint8_t INTRO_RISE = 4;

inline constexpr std::uint8_t EXIT_NONE = 1;
inline constexpr std::uint8_t EXIT_FADE_OUT = 2;
inline constexpr std::uint8_t EXIT_TILES = 3;
inline constexpr std::uint8_t EXIT_DROP = 4;

inline constexpr std::uint8_t TILE_COPY = 0;
inline constexpr std::uint8_t TILE_CLEAR = 1;

// Command codes of the scrolling text; every other byte is a glyph code.
inline constexpr std::uint8_t CMD_RESTART = 0xE7;
inline constexpr std::uint8_t CMD_FASTER = 0xF2;
inline constexpr std::uint8_t CMD_SLOWER = 0xF3;
inline constexpr std::uint8_t CMD_CYCLE_ADD = 0xFA;
inline constexpr std::uint8_t CMD_CYCLE_RESTORE = 0xFB;
inline constexpr std::uint8_t CMD_CYCLE_DROP = 0xFC;
inline constexpr std::uint8_t CMD_PALETTE_COPY = 0xFD;

inline constexpr int kCycleSlots = 20;
inline constexpr int kTilesPerSequence = 160;

}  // namespace vgaintro::image
