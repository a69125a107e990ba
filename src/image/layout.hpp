// The intro image: one flat byte array with a fixed layout, described by one table of named
// fields. Every accessor, the inspector, the builder and the tests take offsets from this table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vgaintro::image {

inline constexpr std::uint32_t kImageSize = 191'134;
inline constexpr std::uint32_t kDataBlockOffset = 0x10170;
inline constexpr std::uint32_t kDataBlockSize = 59'936;
inline constexpr std::uint32_t kPictureOffset = 0x1EB90;
inline constexpr std::uint32_t kPaletteSize = 768;
// The mode 13h screen the picture fills: one byte a pixel, row after row, so that a screen point
// (x, y) lies at offset y * kScreenWidth + x.
inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr std::uint32_t kScreenPixels = kScreenWidth * kScreenHeight;

enum class FieldType : std::uint8_t {
  area,  // a region of the image holding other fields or raw bytes
  u8,
  u16,
  i16,
  bytes,
  palette,  // 256 x (r, g, b), 6-bit components
  u16_array,
  i16_array,
  tile_codes,    // one byte per 20x20 tile: row in the high nibble, column in the low
  screen_cells,  // text cells: character byte, then attribute byte
};

enum class FieldKind : std::uint8_t {
  area,      // a region of the image
  code,      // part of the executable's code area
  setting,   // written by the authoring tool, only read by the presentation
  state,     // running state; its stored value is its value when a run begins
  reserved,  // never read or written
  shared,    // bytes that belong to two areas at once
};

struct FieldInfo {
  std::string_view name;
  std::uint32_t offset;  // image offset
  std::uint32_t size;    // bytes
  FieldType type;
  FieldKind kind;

  [[nodiscard]] constexpr std::uint32_t end() const { return offset + size; }
  [[nodiscard]] constexpr std::uint32_t element_size() const {
    switch (type) {
      case FieldType::u16:
      case FieldType::i16:
      case FieldType::u16_array:
      case FieldType::i16_array:
        return 2;
      case FieldType::screen_cells:
        return 2;
      default:
        return 1;
    }
  }
  [[nodiscard]] constexpr std::uint32_t count() const { return size / element_size(); }
};

namespace detail {
constexpr std::uint32_t block(std::uint32_t offset) { return kDataBlockOffset + offset; }
constexpr std::uint32_t picture(std::uint32_t offset) { return kPictureOffset + offset; }
}  // namespace detail

// Areas first, then the fields of each area in address order. The data block begins 11 bytes
// before the font sheet ends and the stack area 6 bytes before the picture ends: both readings
// of those bytes hold at once, which is why this is a table of offsets and not a set of structs.
inline constexpr std::array kFields = {
    // clang-format off
    FieldInfo{"code_area",          0x00000, 1'911,   FieldType::area,  FieldKind::area},
    FieldInfo{"entry_jump",         0x00000, 3,       FieldType::bytes, FieldKind::code},
    FieldInfo{"vector_slot",        0x00003, 4,       FieldType::bytes, FieldKind::code},
    FieldInfo{"vector_slot_offset", 0x00003, 2,       FieldType::u16,   FieldKind::code},
    FieldInfo{"vector_slot_segment",0x00005, 2,       FieldType::u16,   FieldKind::code},
    FieldInfo{"routines",           0x00007, 1'904,   FieldType::bytes, FieldKind::code},
    FieldInfo{"zero_bytes",         0x00777, 4,       FieldType::bytes, FieldKind::reserved},
    FieldInfo{"font_sheet",         0x0077B, 64'000,  FieldType::area,  FieldKind::area},
    FieldInfo{"data_block",         kDataBlockOffset, kDataBlockSize, FieldType::area, FieldKind::area},
    FieldInfo{"picture",            kPictureOffset, 64'774, FieldType::area, FieldKind::area},
    FieldInfo{"stack_area",         0x2E890, 526,     FieldType::area,  FieldKind::area},

    FieldInfo{"font_sheet_tail",    detail::block(0x0000), 11, FieldType::bytes, FieldKind::shared},
    FieldInfo{"block_reserved_0",   detail::block(0x000B), 4,  FieldType::bytes, FieldKind::reserved},
    FieldInfo{"id_text",            detail::block(0x000F), 32, FieldType::bytes, FieldKind::reserved},
    FieldInfo{"text_pos",           detail::block(0x002F), 2,  FieldType::u16,   FieldKind::state},
    FieldInfo{"block_reserved_1",   detail::block(0x0031), 2,  FieldType::bytes, FieldKind::reserved},
    FieldInfo{"scroll_phase",       detail::block(0x0033), 1,  FieldType::u8,    FieldKind::state},
    FieldInfo{"fade_current",       detail::block(0x0034), 768, FieldType::palette, FieldKind::state},
    FieldInfo{"fade_target",        detail::block(0x0334), 768, FieldType::palette, FieldKind::state},
    FieldInfo{"fade_out_steps",     detail::block(0x0634), 1,  FieldType::u8,    FieldKind::state},
    FieldInfo{"fade_in_steps",      detail::block(0x0635), 1,  FieldType::u8,    FieldKind::state},
    FieldInfo{"block_reserved_2",   detail::block(0x0636), 1,  FieldType::bytes, FieldKind::reserved},
    FieldInfo{"working_palette",    detail::block(0x0637), 768, FieldType::palette, FieldKind::state},
    FieldInfo{"tile_index",         detail::block(0x0937), 2,  FieldType::u16,   FieldKind::state},
    FieldInfo{"tile_mode",          detail::block(0x0939), 1,  FieldType::u8,    FieldKind::state},
    FieldInfo{"scroll_buffer",      detail::block(0x093A), 32'000, FieldType::bytes, FieldKind::state},
    FieldInfo{"block_reserved_3",   detail::block(0x863A), 2,  FieldType::bytes, FieldKind::reserved},
    FieldInfo{"cycle_timer",        detail::block(0x863C), 40, FieldType::u16_array, FieldKind::state},
    FieldInfo{"remap_src_offset",   detail::block(0x8664), 2,  FieldType::u16,   FieldKind::state},
    FieldInfo{"remap_src_end",      detail::block(0x8666), 2,  FieldType::u16,   FieldKind::state},
    FieldInfo{"remap_dst_offset",   detail::block(0x8668), 2,  FieldType::u16,   FieldKind::state},
    FieldInfo{"remap_length",       detail::block(0x866A), 2,  FieldType::u16,   FieldKind::state},
    FieldInfo{"remap_dst_index",    detail::block(0x866C), 2,  FieldType::u16,   FieldKind::state},
    FieldInfo{"split_line",         detail::block(0x866E), 2,  FieldType::u16,   FieldKind::state},
    FieldInfo{"block_reserved_4",   detail::block(0x8670), 312, FieldType::bytes, FieldKind::reserved},
    FieldInfo{"block_reserved_5",   detail::block(0x87A8), 3,  FieldType::bytes, FieldKind::reserved},
    FieldInfo{"cursor_string",      detail::block(0x87AB), 50, FieldType::bytes, FieldKind::setting},
    FieldInfo{"reveal_order",       detail::block(0x87DD), 160, FieldType::tile_codes, FieldKind::setting},
    FieldInfo{"erase_order",        detail::block(0x887D), 160, FieldType::tile_codes, FieldKind::setting},
    FieldInfo{"startup_effect",     detail::block(0x891D), 1,  FieldType::u8,    FieldKind::setting},
    FieldInfo{"intro_effect",       detail::block(0x891E), 1,  FieldType::u8,    FieldKind::setting},
    FieldInfo{"exit_effect",        detail::block(0x891F), 1,  FieldType::u8,    FieldKind::setting},
    FieldInfo{"rise_step",          detail::block(0x8920), 2,  FieldType::i16,   FieldKind::setting},
    FieldInfo{"drop_step",          detail::block(0x8922), 2,  FieldType::i16,   FieldKind::setting},
    FieldInfo{"cycle_top",          detail::block(0x8924), 2,  FieldType::i16,   FieldKind::state},
    FieldInfo{"cycle_first",        detail::block(0x8926), 40, FieldType::u16_array, FieldKind::state},
    FieldInfo{"cycle_start_offset", detail::block(0x894E), 40, FieldType::u16_array, FieldKind::state},
    FieldInfo{"cycle_end_offset",   detail::block(0x8976), 40, FieldType::u16_array, FieldKind::state},
    FieldInfo{"cycle_length",       detail::block(0x899E), 40, FieldType::u16_array, FieldKind::state},
    FieldInfo{"cycle_delay",        detail::block(0x89C6), 40, FieldType::u16_array, FieldKind::state},
    FieldInfo{"glyph_height",       detail::block(0x89EE), 2,  FieldType::u16,   FieldKind::setting},
    FieldInfo{"glyph_width",        detail::block(0x89F0), 2,  FieldType::u16,   FieldKind::setting},
    FieldInfo{"glyph_offset",       detail::block(0x89F2), 512, FieldType::u16_array, FieldKind::setting},
    FieldInfo{"block_reserved_6",   detail::block(0x8BF2), 2,  FieldType::bytes, FieldKind::reserved},
    // Changed while running by the speed commands of the text, so it is state as well.
    FieldInfo{"scroll_speed",       detail::block(0x8BF4), 2,  FieldType::i16,   FieldKind::setting},
    FieldInfo{"scroll_text",        detail::block(0x8BF6), 4'000, FieldType::bytes, FieldKind::setting},
    FieldInfo{"end_screen_length",  detail::block(0x9B96), 2,  FieldType::u16,   FieldKind::setting},
    FieldInfo{"end_screen",         detail::block(0x9B98), 4'000, FieldType::screen_cells, FieldKind::setting},
    FieldInfo{"row_step",           detail::block(0xAB38), 100, FieldType::i16_array, FieldKind::setting},
    FieldInfo{"path_width",         detail::block(0xAB9C), 2,  FieldType::u16,   FieldKind::setting},
    FieldInfo{"column_offset",      detail::block(0xAB9E), 16'002, FieldType::u16_array, FieldKind::setting},

    FieldInfo{"picture_reserved",   detail::picture(0x0000), 6, FieldType::bytes, FieldKind::reserved},
    FieldInfo{"picture_palette",    detail::picture(0x0006), 768, FieldType::palette, FieldKind::setting},
    FieldInfo{"picture_pixels",     detail::picture(0x0306), 64'000, FieldType::bytes, FieldKind::setting},
    FieldInfo{"picture_tail",       0x2E890, 6,       FieldType::bytes, FieldKind::shared},
    // clang-format on
};

// Looks a field up by name at compile time; an unknown name fails the build.
consteval const FieldInfo& field(std::string_view name) {
  for (const FieldInfo& info : kFields) {
    if (info.name == name) return info;
  }
  throw "unknown intro image field";
}

// Run-time lookup for tools that take a field name from the user; nullptr when unknown.
const FieldInfo* find_field(std::string_view name);

}  // namespace vgaintro::image
