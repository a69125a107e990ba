// The named fields of the intro image as typed views, all taken from the one layout table.
#pragma once

#include <cstdint>

#include "image/field_views.hpp"
#include "image/layout.hpp"

namespace vgaintro::fields {

using image::Bytes;
using image::field;
using image::Scalar;
using image::WordArray;

// clang-format off
inline constexpr Bytes                      vector_slot{field("vector_slot")};
// Overlays the first two bytes of vector_slot, with the segment word over the other two, so a
// write through any of these views shows in the others.
inline constexpr Scalar<std::uint16_t>      vector_slot_offset{field("vector_slot_offset")};
inline constexpr Scalar<std::uint16_t>      vector_slot_segment{field("vector_slot_segment")};
inline constexpr Bytes                      code_area{field("code_area")};
inline constexpr Bytes                      font_sheet{field("font_sheet")};
// Starts 11 bytes before font_sheet ends (1915 + 64000 = 65915 against 65904), so writing those
// bytes here also changes the sheet.
inline constexpr Bytes                      data_block{field("data_block")};
inline constexpr Bytes                      picture{field("picture")};
inline constexpr Bytes                      stack_area{field("stack_area")};

inline constexpr Bytes                      id_text{field("id_text")};
// Unsigned on purpose: the start value 65535 stands for the position before index 0, and adding
// one wraps to 0.
inline constexpr Scalar<std::uint16_t>      text_pos{field("text_pos")};
inline constexpr Scalar<std::uint8_t>       scroll_phase{field("scroll_phase")};
inline constexpr Bytes                      fade_current{field("fade_current")};
inline constexpr Bytes                      fade_target{field("fade_target")};
inline constexpr Scalar<std::uint8_t>       fade_out_steps{field("fade_out_steps")};
inline constexpr Scalar<std::uint8_t>       fade_in_steps{field("fade_in_steps")};
inline constexpr Bytes                      working_palette{field("working_palette")};
inline constexpr Scalar<std::uint16_t>      tile_index{field("tile_index")};
inline constexpr Scalar<std::uint8_t>       tile_mode{field("tile_mode")};
// Holds 32000 bytes, which (path_width + glyph_width) x glyph_height must not exceed.
inline constexpr Bytes                      scroll_buffer{field("scroll_buffer")};
// Forty bytes make 20 entries, as in the other cycle arrays; that is where the limit of 20 active
// colour cycles comes from.
inline constexpr WordArray<std::uint16_t>   cycle_timer{field("cycle_timer")};
inline constexpr Scalar<std::uint16_t>      remap_src_offset{field("remap_src_offset")};
inline constexpr Scalar<std::uint16_t>      remap_src_end{field("remap_src_end")};
inline constexpr Scalar<std::uint16_t>      remap_dst_offset{field("remap_dst_offset")};
inline constexpr Scalar<std::uint16_t>      remap_length{field("remap_length")};
inline constexpr Scalar<std::uint16_t>      remap_dst_index{field("remap_dst_index")};
inline constexpr Scalar<std::uint16_t>      split_line{field("split_line")};
inline constexpr Bytes                      cursor_string{field("cursor_string")};
// One byte for each of the 160 tiles of a 320x200 screen: 0x3A means row 3, column 10.
inline constexpr Bytes                      reveal_order{field("reveal_order")};
inline constexpr Bytes                      erase_order{field("erase_order")};
inline constexpr Scalar<std::uint8_t>       startup_effect{field("startup_effect")};
inline constexpr Scalar<std::uint8_t>       intro_effect{field("intro_effect")};
inline constexpr Scalar<std::uint8_t>       exit_effect{field("exit_effect")};
// Must be a positive divisor of 400, so 8 is accepted and 7 is not.
inline constexpr Scalar<std::int16_t>       rise_step{field("rise_step")};
inline constexpr Scalar<std::int16_t>       drop_step{field("drop_step")};
// Signed because -1 means that no cycle is active.
inline constexpr Scalar<std::int16_t>       cycle_top{field("cycle_top")};
inline constexpr WordArray<std::uint16_t>   cycle_first{field("cycle_first")};
inline constexpr WordArray<std::uint16_t>   cycle_start_offset{field("cycle_start_offset")};
inline constexpr WordArray<std::uint16_t>   cycle_end_offset{field("cycle_end_offset")};
inline constexpr WordArray<std::uint16_t>   cycle_length{field("cycle_length")};
inline constexpr WordArray<std::uint16_t>   cycle_delay{field("cycle_delay")};
inline constexpr Scalar<std::uint16_t>      glyph_height{field("glyph_height")};
inline constexpr Scalar<std::uint16_t>      glyph_width{field("glyph_width")};
// One entry for each of the 256 byte values, so any text byte is a valid index.
inline constexpr WordArray<std::uint16_t>   glyph_offset{field("glyph_offset")};
inline constexpr Scalar<std::int16_t>       scroll_speed{field("scroll_speed")};
inline constexpr Bytes                      scroll_text{field("scroll_text")};
inline constexpr Scalar<std::uint16_t>      end_screen_length{field("end_screen_length")};
inline constexpr Bytes                      end_screen{field("end_screen")};
// Its 50 entries match the largest glyph_height that the limits accept.
inline constexpr WordArray<std::int16_t>    row_step{field("row_step")};
inline constexpr Scalar<std::uint16_t>      path_width{field("path_width")};
// 16002 bytes give 8001 points, the upper bound for path_width.
inline constexpr WordArray<std::uint16_t>   column_offset{field("column_offset")};

inline constexpr Bytes                      picture_palette{field("picture_palette")};
// The last 6 pixels are also the first 6 bytes of stack_area, so writing either one alters the
// other.
inline constexpr Bytes                      picture_pixels{field("picture_pixels")};
// clang-format on

}  // namespace vgaintro::fields
