// [picture]: the picture behind everything, from a PNG, JPEG, GIF or BMP of any size, and the
// palette indices of the colours other keys name by value.
#include <algorithm>
#include <bitset>

#include "authoring/build_context.hpp"
#include "authoring/picture_file.hpp"
#include "authoring/picture_fit.hpp"
#include "authoring/picture_input.hpp"
#include "authoring/project_keys.hpp"
#include "image/fields.hpp"
#include "image/layout.hpp"

namespace vgaintro::authoring {

namespace {

// A camera's JPEG or a large PNG is well under this; a file past it is refused unread.
constexpr std::size_t kLargestPicture = 64u << 20;
using image::kScreenHeight;
using image::kScreenWidth;

// The progress of `step` told to the build's caller; nothing when nobody asks.
PictureProgress step_progress(const BuildContext& context, const std::string& step) {
  // An empty function, not one that does nothing: whoever receives it can test it before calling.
  if (!context.progress) return {};
  // The step's text is copied because callers pass a temporary; the context is held by reference,
  // so the callback must not outlive it.
  return [&context, step](double done) { context.progress(step, done); };
}

// Returns a picture of the screen's size, either as decoded or scaled to it. 'fit' is checked
// before the size is looked at, so a wrong value is an error even where no scaling is needed.
DecodedPicture read_picture(BuildContext& context, const TomlSection& picture) {
  const auto bytes = context.read_file(picture, "file", kLargestPicture);
  const std::string name = *picture.string("file");
  DecodedPicture decoded;
  try {
    decoded = decode_picture_file(bytes, kPictureBounds,
                                  step_progress(context, "decoding '" + name + "'"));
  } catch (const PictureInputError& e) {
    picture.fail("file", "'" + name + "' is not a picture vgaintro can read: " + e.what());
  }
  const toml::node* fit_node = picture.node("fit");
  std::optional<PictureFit> fit;
  if (fit_node != nullptr) {
    // A value that is not a string, such as fit = 1, becomes nullopt here and gets the same
    // explanation as an unknown word.
    fit = fit_node->is_string() ? picture_fit_named(fit_node->as_string()->get()) : std::nullopt;
    if (!fit) {
      picture.fail_at(*fit_node,
                      "'picture.fit' is \"crop\" (fill the screen), \"letterbox\" (all of the "
                      "picture, with black bars) or \"stretch\" (all of it, reshaped to 4:3)");
    }
  }
  // A picture of the screen's size is made for it: it is taken pixel for pixel.
  if (decoded.width == kScreenWidth && decoded.height == kScreenHeight) return decoded;
  // No default is chosen for the project: a 640 x 400 picture without 'fit' is refused.
  if (!fit) {
    picture.fail("file", "'" + name + "' is " + std::to_string(decoded.width) + " x " +
                             std::to_string(decoded.height) +
                             " pixels and the screen 320 x 200 (shown at 4:3); say how it "
                             "fits: fit = \"crop\", \"letterbox\" or \"stretch\"");
  }
  // Asked before the scaling, so a build that cannot reduce the colours stops before the slow
  // step.
  if (!can_quantise()) {
    picture.fail("file", "'" + name +
                             "' must be resized, and this build cannot make the result 256 "
                             "colours (built without libimagequant); give a 320 x 200 picture "
                             "of 256 colours");
  }
  return fit_to_screen(decoded, *fit,
                       step_progress(context, "scaling '" + name + "' to 320 x 200"));
}

// Gives each colour named by value an index: RGB pictures keep one for it in the quantised
// palette, indexed ones use an entry that holds it already, or one that no pixel uses.
void place_colours_by_value(BuildContext& context, bool indexed, const std::bitset<256>& reserved,
                            FixedColours& fixed, IndexedPicture* placed) {
  // Two reasons to pass an entry over: 'taken' holds the reserved and fixed ones, 'used' those
  // that pixels refer to. An RGB picture has no indexed pixels yet, so for it 'used' starts empty.
  std::bitset<256> taken = reserved;
  for (std::size_t i = 0; i < 256; ++i) taken[i] = taken[i] || fixed[i].has_value();
  std::bitset<256> used;
  if (placed != nullptr) {
    for (std::uint8_t p : placed->pixels) used.set(p);
  }
  // An index below zero means not placed yet; both searches stop as soon as it is set.
  for (ColourByValue& colour : context.colours_by_value) {
    bool own = false;
    if (indexed && placed != nullptr) {
      // The lowest matching entry wins, and 'taken' is not consulted: sharing an entry that
      // already holds the colour changes nothing in the palette.
      for (int i = 0; i < 256 && colour.index < 0; ++i) {
        const auto at = placed->palette.begin() + 3 * i;
        if (std::equal(colour.rgb.begin(), colour.rgb.end(), at)) colour.index = i;
      }
      own = colour.index >= 0;
    }
    // New entries are handed out from the top. In an RGB picture with nothing reserved or fixed,
    // the first colour gets 255 and the next 254.
    for (int i = 255; i >= 0 && colour.index < 0; --i) {
      const auto u = static_cast<std::size_t>(i);
      if (!taken[u] && !used[u]) colour.index = i;
    }
    if (colour.index < 0) {
      context.settings.fail(colour.place,
                            "no palette entry is left for " + colour.text +
                                ": the picture uses all 256; name a palette index instead");
    }
    const auto index = static_cast<std::size_t>(colour.index);
    // Marked at once, so that the next colour in the list is not given the same free entry.
    taken.set(index);
    used.set(index);
    // An entry found with the colour needs no write. An indexed picture's palette exists already
    // and is changed in place, entry 250 at bytes 750 to 752; for an RGB picture the colour goes
    // into 'fixed', which make_indexed_picture receives afterwards. The bytes are copied
    // unconverted, so they must be on the palette's 6-bit scale.
    if (!own) {
      if (placed != nullptr) {
        std::copy(colour.rgb.begin(), colour.rgb.end(), placed->palette.begin() + 3 * index);
      } else {
        fixed[index] = colour.rgb;
      }
    }
    context.diagnostics.warn(context.settings.note(
        colour.place,
        "'" + colour.key + "' " + colour.text + " is palette index " +
            std::to_string(colour.index) +
            (own ? " (the picture's own entry of that colour)" : " (set aside for it)")));
  }
}

}  // namespace

// Besides the pixels and palette, this fills in the index of each colour in
// context.colours_by_value, so whatever needs those numbers has to run after it.
void build_picture(BuildContext& context, const TomlSection& picture,
                   const std::array<bool, 256>& font_colours) {
  picture.only_keys(project_keys::kPicture);
  std::bitset<256> reserved;
  for (std::size_t i = 0; i < 256; ++i) reserved[i] = font_colours[i];
  // Kept apart from 'reserved', which also holds the font's colours, because the warning further
  // down counts only pixels in the ranges the project asked for.
  std::bitset<256> kept_free;
  if (const toml::node* keep = picture.node("keep_free")) {
    if (!keep->is_array())
      picture.fail_at(*keep, "'picture.keep_free' must be a list of ranges, [\"192..208\"]");
    for (const toml::node& range : *keep->as_array()) {
      const ColourRange r = read_colour_range(picture, range, "each entry of 'picture.keep_free'");
      // The end is excluded: "192..208" keeps 192 to 207, 16 entries.
      for (int c = r.first; c < r.end; ++c) kept_free.set(static_cast<std::size_t>(c));
    }
  }
  reserved |= kept_free;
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
        // The key's own position is used, since the value's would point past the range that is
        // wrong.
        const auto& begin = key.source().begin;
        context.settings.fail({begin.line, begin.column},
                              "each key of 'picture.fixed' is a range of colours "
                              "\"FIRST..END\" (END excluded), such as \"160..176\"");
      }
      // The loop below reads one colour for each entry of the range, 16 for "160..176", so the
      // result must have exactly that many.
      const auto colours =
          read_gradient(picture, value, "each range of 'picture.fixed'", r->count());
      for (int c = r->first; c < r->end; ++c) {
        // Where ranges overlap, the one visited later overwrites the earlier.
        fixed[static_cast<std::size_t>(c)] = colours[static_cast<std::size_t>(c - r->first)];
      }
    }
  }
  // Read only after the ranges and colours have been checked, so a mistake in those is told
  // without waiting for a large picture to decode.
  const DecodedPicture decoded = read_picture(context, picture);
  const std::string name = *picture.string("file");
  // The order differs by kind. Colours for an RGB picture must be in 'fixed' before its palette is
  // made; an indexed picture's can be placed only afterwards, when its pixels and palette show
  // which entries match or are free.
  if (!decoded.indexed) place_colours_by_value(context, false, reserved, fixed, nullptr);
  IndexedPicture indexed;
  try {
    indexed = make_indexed_picture(decoded, reserved, fixed);
  } catch (const std::runtime_error& e) {
    picture.fail("file", "'" + name + "': " + e.what());
  }
  if (decoded.indexed) place_colours_by_value(context, true, reserved, fixed, &indexed);
  if (decoded.indexed && picture.has("keep_free")) {
    // An indexed picture keeps its own colour numbers, so keep_free cannot move its pixels.
    const auto kept =
        std::ranges::count_if(indexed.pixels, [&](std::uint8_t p) { return kept_free.test(p); });
    // Only a warning: the build goes on with the pixels as they are. With "192..208" kept free, a
    // pixel of colour 200 is counted and one of 208 is not.
    if (kept > 0) {
      context.diagnostics.warn(context.settings.warning(
          picture.place("keep_free"),
          "'" + name + "' is indexed and keeps its own colour numbers: " + std::to_string(kept) +
              " of its pixels use the keep_free ranges; repaint them in the picture or keep "
              "other ranges free"));
    }
  }
  if (indexed.inexact_entries > 0) {
    context.diagnostics.warn(context.settings.warning(
        picture.place("file"), "'" + name + "': " + std::to_string(indexed.inexact_entries) +
                                   " palette entries are not exact 6-bit VGA colours; rounded to "
                                   "the nearest"));
  }
  // The image is written last, so a failure above leaves its picture fields untouched.
  std::ranges::copy(indexed.pixels, fields::picture_pixels.span(context.image).begin());
  std::ranges::copy(indexed.palette, fields::picture_palette.span(context.image).begin());
}

}  // namespace vgaintro::authoring
