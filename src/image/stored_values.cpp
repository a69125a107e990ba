/*
 * Overwrites the fixed-value fields of an image without reading any of them first, so running it
 * twice gives the same bytes. Fields with an accessor are set through `fields`; the reserved
 * blocks and the font sheet's tail are looked up by name. Values of a particular intro, such as
 * its effects, speeds or split line, have to be set after this call, or they are lost.
 */
#include "image/stored_values.hpp"

#include <algorithm>
#include <string_view>

#include "image/fields.hpp"
#include "image/named_values.hpp"

namespace vgaintro::image {

namespace {
void fill_zero(std::span<std::uint8_t> bytes) { std::fill(bytes.begin(), bytes.end(), 0); }
}  // namespace

void write_stored_values(IntroImage& image) {
  namespace f = fields;
  // The lookup result is used directly, so `name` must be one that find_field knows.
  auto fill = [&](std::string_view name, std::uint8_t value) {
    const FieldInfo* info = find_field(name);
    auto s = image.span(*info);
    std::fill(s.begin(), s.end(), value);
  };
  fill("font_sheet_tail", 0x78);
  fill("block_reserved_0", 0);
  fill("block_reserved_1", 0xFF);
  fill("block_reserved_2", 0x03);
  image.span(*find_field("block_reserved_3"))[0] = 0xFE;
  image.span(*find_field("block_reserved_3"))[1] = 0xFF;
  fill("block_reserved_4", 0x0C);
  {
    auto cut = image.span(*find_field("block_reserved_5"));
    cut[0] = 'C';
    cut[1] = 'U';
    cut[2] = 'T';
  }
  fill("block_reserved_6", 0);

  f::text_pos.set(image, 0xFFFF);
  f::scroll_phase.set(image, 0);
  fill_zero(f::fade_current.span(image));
  fill_zero(f::fade_target.span(image));
  f::fade_out_steps.set(image, 64);
  f::fade_in_steps.set(image, 64);
  fill_zero(f::working_palette.span(image));
  f::tile_index.set(image, 0);
  f::tile_mode.set(image, TILE_COPY);
  fill_zero(f::scroll_buffer.span(image));
  for (std::size_t i = 0; i < kCycleSlots; ++i) {
    f::cycle_timer.set(image, i, 0);
    f::cycle_first.set(image, i, 0);
    f::cycle_start_offset.set(image, i, 0);
    f::cycle_end_offset.set(image, i, 0);
    f::cycle_length.set(image, i, 0);
    f::cycle_delay.set(image, i, 0);
  }
  f::remap_src_offset.set(image, 0);
  f::remap_src_end.set(image, 0);
  f::remap_dst_offset.set(image, 0);
  f::remap_length.set(image, 0);
  f::remap_dst_index.set(image, 0);
  f::split_line.set(image, 400);

  auto cursor = f::cursor_string.span(image);
  // Pairs 0 to 22 take bytes 0 to 45, so the '$' fill starts at 46; the loop bound and that offset
  // have to change together.
  for (std::size_t i = 0; i < 23; ++i) {
    cursor[2 * i] = 0x0A;
    cursor[2 * i + 1] = 0x0D;
  }
  std::fill(cursor.begin() + 46, cursor.end(), '$');

  f::startup_effect.set(image, STARTUP_NONE);
  f::intro_effect.set(image, INTRO_SHOW);
  f::exit_effect.set(image, EXIT_NONE);
  f::rise_step.set(image, 1);
  f::drop_step.set(image, 1);
  f::cycle_top.set(image, -1);
  f::glyph_height.set(image, 31);
  f::glyph_width.set(image, 32);
  f::scroll_speed.set(image, 1);
  f::end_screen_length.set(image, 4000);
  // Entry 0 stays 0 because the loop starts at 1, so the entries up to r add up to r * 320, for
  // example 640 at r = 2.
  f::row_step.set(image, 0, 0);
  for (std::size_t r = 1; r < f::row_step.count(); ++r) f::row_step.set(image, r, 320);
  f::path_width.set(image, 152);

  // The picture's last six pixels are the first bytes of the zero stack area.
  fill_zero(f::stack_area.span(image));
}

}  // namespace vgaintro::image
