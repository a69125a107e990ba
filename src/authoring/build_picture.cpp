// [picture]: the 320 x 200 PNG behind everything.
#include <algorithm>
#include <bitset>

#include "authoring/build_context.hpp"
#include "authoring/picture_input.hpp"
#include "authoring/png_input.hpp"
#include "image/fields.hpp"

namespace vgaintro::authoring {

// Gathers the colours the picture must leave alone and those with a set value, converts the PNG
// under both conditions, then writes pixels and palette. The image is touched only after the last
// step that can fail.
void build_picture(BuildContext& context, const TomlSection& picture,
                   const std::array<bool, 256>& font_colours) {
  picture.only_keys({"file", "keep_free", "fixed"});
  std::bitset<256> reserved;
  // Starts from the colours marked for the font; keep_free can add to the set but takes nothing
  // out of it.
  for (std::size_t i = 0; i < 256; ++i) reserved[i] = font_colours[i];
  if (const toml::node* keep = picture.node("keep_free")) {
    if (!keep->is_array())
      picture.fail_at(*keep, "'picture.keep_free' must be a list of ranges, [\"192..208\"]");
    for (const toml::node& range : *keep->as_array()) {
      const ColourRange r = read_colour_range(picture, range, "each entry of 'picture.keep_free'");
      // The end is excluded: "192..208" reserves the 16 colours 192 to 207.
      for (int c = r.first; c < r.end; ++c) reserved.set(static_cast<std::size_t>(c));
    }
  }
  // fixed = { "FIRST..END" = ["#rrggbb", ...] }: palette ranges the project sets itself.
  FixedColours fixed;
  if (const toml::node* node = picture.node("fixed")) {
    if (!node->is_table()) {
      picture.fail_at(*node,
                      "'picture.fixed' is a table of ranges and colours, "
                      "{ \"160..176\" = [\"#ff0000\", \"#0000ff\"] }");
    }
    for (const auto& [key, value] : *node->as_table()) {
      const auto r = parse_colour_range(key.str());
      if (!r) {
        // The error concerns the key, so it is placed at the key's own position and not at its
        // value.
        const auto& begin = key.source().begin;
        context.settings.fail({begin.line, begin.column},
                              "each key of 'picture.fixed' is a range of colours "
                              "\"FIRST..END\" (END excluded), such as \"160..176\"");
      }
      const auto colours =
          read_gradient(picture, value, "each range of 'picture.fixed'", r->count());
      for (int c = r->first; c < r->end; ++c) {
        // The colours are counted from the start of the range: for "160..176" colour 160 takes
        // entry 0 and colour 175 takes entry 15. Where two ranges overlap, the one visited later
        // wins.
        fixed[static_cast<std::size_t>(c)] = colours[static_cast<std::size_t>(c - r->first)];
      }
    }
  }
  const PngPicture png = context.read_screen_png(picture, "file", "the picture must be 320 x 200");
  const std::string name = *picture.string("file");
  IndexedPicture indexed;
  try {
    indexed = make_indexed_picture(png, reserved, fixed);
  } catch (const std::runtime_error& e) {
    // The converter knows nothing of the settings file, so its message is given the file name and
    // a place here.
    picture.fail("file", "'" + name + "': " + e.what());
  }
  // Rounded colours do not stop the build; the picture is stored with the nearest values.
  if (indexed.inexact_entries > 0) {
    context.diagnostics.warn(context.settings.warning(
        picture.place("file"), "'" + name + "': " + std::to_string(indexed.inexact_entries) +
                                   " palette entries are not exact 6-bit VGA colours; rounded to "
                                   "the nearest"));
  }
  std::ranges::copy(indexed.pixels, fields::picture_pixels.span(context.image).begin());
  std::ranges::copy(indexed.palette, fields::picture_palette.span(context.image).begin());
}

}  // namespace vgaintro::authoring
