// The limits of a well-formed intro that the settings alone decide.
#include "authoring/build_context.hpp"
#include "image/fields.hpp"

namespace vgaintro::authoring {

namespace {

// The finding is placed at the key if the section has it, at the section if the key is left out,
// and at the top level under the key's name if there is no section. A [path] without a shape is
// thus reported at path itself.
SourcePlace place_in(const std::optional<TomlSection>& section, const TomlSection& top,
                     std::string_view key, std::string_view section_name) {
  if (section && section->has(key)) return section->place(key);
  if (section) return top.place(section_name);
  return top.place(key);
}

}  // namespace

// Reads the values back from the image, so the fields must be written before this runs. No branch
// returns after a finding, so each later test has to cope with a bad value that an earlier one
// reported.
void check_settings_limits(BuildContext& context, const TomlSection& top,
                           const std::optional<TomlSection>& font,
                           const std::optional<TomlSection>& path,
                           const std::optional<TomlSection>& end_screen) {
  const auto& img = context.image;
  namespace f = fields;
  auto& d = context.diagnostics;
  const auto& file = context.settings;
  const long height = f::glyph_height.get(img), width = f::glyph_width.get(img);
  const long points = f::path_width.get(img);
  const SourcePlace font_place = place_in(font, top, "cell", "font");
  if (height < 1 || height > 50) {
    d.limit(file, font_place,
            "glyph_height " + std::to_string(height) + " is outside 1..50 (the rows of row_step)");
  }
  if (width < 1 || width > 255) {
    d.limit(file, font_place, "glyph_width " + std::to_string(width) + " is outside 1..255");
  }
  // 320 points with a 16 x 16 glyph give (320 + 16) x 16 = 5376 bytes. At height 50 the limit
  // leaves 640 columns for the points and the glyph width together.
  const long strip = (points + width) * height;
  if (strip > 32000) {
    d.limit(file, place_in(path, top, "shape", "path"),
            "the strip does not fit scroll_buffer: (path_width " + std::to_string(points) +
                " + glyph_width " + std::to_string(width) + ") x glyph_height " +
                std::to_string(height) + " = " + std::to_string(strip) +
                " bytes, more than 32000; shorten the path or use a smaller font");
  }
  const int speed = f::scroll_speed.get(img);
  // The upper bound moves with the strip: a shorter path or a smaller font also lowers the highest
  // speed accepted.
  if (speed < 0 || speed > strip) {
    d.limit(file, top.place("scroll_speed"),
            "scroll_speed " + std::to_string(speed) + " is outside 0.." + std::to_string(strip));
  }
  const int rise = f::rise_step.get(img);
  // The test for rise < 1 comes first so that the remainder is never taken by zero. 25 passes
  // because 400 % 25 is 0; 3 leaves 1 and 401 leaves 400, so both are refused.
  if (rise < 1 || 400 % rise != 0) {
    d.limit(file, top.place("rise_step"),
            "rise_step " + std::to_string(rise) +
                " is not a positive divisor of 400 (1, 2, 4, 5, 8, 10, 16, 20, 25, 40, ...)");
  }
  const int drop = f::drop_step.get(img);
  if (drop < 1 || drop > 127) {
    d.limit(file, top.place("drop_step"),
            "drop_step " + std::to_string(drop) + " is outside 1..127");
  }
  const int length = f::end_screen_length.get(img);
  if (length > 4000) {
    d.limit(file, place_in(end_screen, top, "length", "end_screen"),
            "end_screen length " + std::to_string(length) + " is above 4000");
  }
}

}  // namespace vgaintro::authoring
