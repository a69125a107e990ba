#include "demo/demo_intro.hpp"

#include <algorithm>
#include <string_view>

#include "demo/demo_colours.hpp"
#include "demo/demo_path.hpp"
#include "demo/demo_picture.hpp"
#include "demo/demo_text.hpp"
#include "demo/dos_stub.hpp"
#include "demo/end_screen.hpp"
#include "demo/font_sheet.hpp"
#include "image/fields.hpp"
#include "image/stored_values.hpp"

namespace vgaintro::demo {

image::IntroImage make_demo_intro() {
  image::IntroImage image;
  image::write_stored_values(image);

  const auto code = dos_stub();
  std::copy(code.begin(), code.end(), fields::code_area.span(image).begin());

  constexpr std::string_view kId = "vgaintro built-in demo intro 1.0";
  static_assert(kId.size() == 32);
  std::copy(kId.begin(), kId.end(), fields::id_text.span(image).begin());

  // The sheet's last 11 bytes are the data block's first: draw_font_sheet leaves them alone.
  draw_font_sheet(fields::font_sheet.span(image).first<64000>());
  const auto offsets = font_glyph_offsets();
  for (std::size_t code_value = 0; code_value < offsets.size(); ++code_value) {
    fields::glyph_offset.set(image, code_value, offsets[code_value]);
  }

  const auto path = demo_path();
  for (std::size_t j = 0; j < path.size(); ++j) {
    fields::column_offset.set(image, j, static_cast<std::uint16_t>(path[j].y * 320 + path[j].x));
  }

  write_demo_palette(fields::picture_palette.span(image).first<768>());
  draw_demo_picture(fields::picture_pixels.span(image).first<64000>(), path);

  const auto text = demo_text();
  std::copy(text.begin(), text.end(), fields::scroll_text.span(image).begin());

  const auto screen = demo_end_screen();
  std::copy(screen.begin(), screen.end(), fields::end_screen.span(image).begin());
  return image;
}

}  // namespace vgaintro::demo
