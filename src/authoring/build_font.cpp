// [font]: the font sheet and glyph table, from a sheet PNG (with a grid or a table of offsets)
// or from a TrueType/OpenType font rendered with a colour gradient.
#include <algorithm>

#include "authoring/build_context.hpp"
#include "authoring/console_font.hpp"
#include "authoring/glyph_codes.hpp"
#include "authoring/png_input.hpp"
#include "authoring/project_keys.hpp"
#include "authoring/truetype_font.hpp"
#include "image/fields.hpp"
#include "io/utf8.hpp"

namespace vgaintro::authoring {

namespace {

// Applies to the file as read from disk. Bitmap and console fonts, which may be compressed, have
// separate limits for their unpacked size.
constexpr std::size_t kLargestFont = 64u << 20;
// A console font of 512 glyphs of 32 x 32 dots with its Unicode table is well below this.
constexpr std::size_t kLargestConsoleFont = 1u << 20;
// Unpacked; the largest BDF fonts of many thousand glyphs are a few megabytes.
constexpr std::size_t kLargestBitmapFont = 32u << 20;
// Besides bounding cells and origins, the width is the row stride in glyph offsets: a pixel at (x,
// y) has offset y * 320 + x.
constexpr int kSheetWidth = 320;
constexpr int kSheetHeight = 200;
// The 95 characters from space to tilde, used by drawn fonts when 'characters' is absent. A sheet
// PNG has no such default.
constexpr std::string_view kPrintableAscii =
    " !\"#$%&'()*+,-./"
    "0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~";

// The three vectors run in parallel: entry i of each describes the same character, so they must
// grow together.
struct Grid {
  int cell_width = 0;
  int cell_height = 0;
  std::vector<std::uint16_t> offsets;  // one per character, in order
  std::vector<std::uint8_t> codes;
  std::vector<char32_t> characters;
};

// The lower bound of 1 matters to read_grid, which divides by both values.
std::pair<int, int> cell_size(const TomlSection& font) {
  const auto cell = font.integer_pair("cell", {1, kSheetWidth}, {1, kSheetHeight});
  if (!cell)
    font.fail("cell", "[font] needs 'cell = [WIDTH, HEIGHT]', the size of a glyph in pixels");
  return {static_cast<int>(cell->first), static_cast<int>(cell->second)};
}

// Lays the characters out in reading order, left to right and then down, and records where each
// cell starts. With 16 x 16 cells and no origin there are 20 columns and 12 rows, so the 21st
// character (i = 20) lands in column 0 of row 1, at offset 16 * 320 = 5120. With fixed_cell set,
// the 'cell' key is not read.
Grid read_grid(const TomlSection& font, std::string_view default_characters,
               std::optional<std::pair<int, int>> fixed_cell = std::nullopt) {
  Grid g;
  std::tie(g.cell_width, g.cell_height) = fixed_cell ? *fixed_cell : cell_size(font);
  int ox = 0, oy = 0;
  if (const auto origin =
          font.integer_pair("origin", {0, kSheetWidth - 1}, {0, kSheetHeight - 1})) {
    ox = static_cast<int>(origin->first);
    oy = static_cast<int>(origin->second);
  }
  const std::string text = font.string("characters").value_or(std::string(default_characters));
  if (text.empty()) font.fail("characters", "'font.characters' lists no character");
  const auto chars = utf8_characters(text);
  if (!chars) font.fail("characters", "'font.characters' is not UTF-8 text");
  // Division drops partial cells at the right and bottom edges. An origin of x = 310 with cells 16
  // wide leaves (320 - 310) / 16 = 0 columns.
  const int columns = (kSheetWidth - ox) / g.cell_width;
  const int rows = (kSheetHeight - oy) / g.cell_height;
  // This also guards the loop below: with no columns or no rows even one character is too many, so
  // the division and remainder by columns never meet zero.
  if (static_cast<long>(chars->size()) > static_cast<long>(columns) * rows) {
    font.fail(font.has("characters") ? "characters" : "cell",
              std::to_string(chars->size()) + " characters do not fit the sheet: it holds " +
                  std::to_string(columns) + " x " + std::to_string(rows) + " cells of " +
                  std::to_string(g.cell_width) + " x " + std::to_string(g.cell_height) +
                  "; give fewer characters or a smaller cell");
  }
  for (std::size_t i = 0; i < chars->size(); ++i) {
    // Glyphs are looked up by a one-byte code, so a character outside code page 437 could never be
    // shown. The message counts characters from 1.
    const auto code = cp437_code((*chars)[i]);
    if (!code) {
      font.fail("characters", "character " + std::to_string(i + 1) +
                                  " of 'font.characters' is not in code page 437, so no glyph "
                                  "code can show it");
    }
    const int column = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
    // The cell fits the sheet, so the offset is at most 199 * 320 + 319 = 63999 and the cast to 16
    // bits loses nothing.
    g.offsets.push_back(static_cast<std::uint16_t>((oy + row * g.cell_height) * kSheetWidth + ox +
                                                   column * g.cell_width));
    g.codes.push_back(*code);
    g.characters.push_back((*chars)[i]);
  }
  return g;
}

// `background` and `outline`: a palette index, or a colour by value that build_picture placed.
std::optional<std::uint8_t> colour_index(const BuildContext& context, const TomlSection& font,
                                         std::string_view key) {
  // An absent key gives an empty result, leaving the default to the caller: the background falls
  // back to 0, while a missing outline means none is drawn.
  const toml::node* n = font.node(key);
  if (n == nullptr) return std::nullopt;
  if (n->is_string()) {
    // The lookup uses the same qualified key under which collect_font_colours registered the
    // colour, so that must have run and the colours been placed before this call. A negative index
    // means the colour was not placed, and control falls through to the error below.
    const int index = context.index_of_colour_key(font.qualified(key));
    if (index >= 0) return static_cast<std::uint8_t>(index);
  }
  if (!n->is_integer()) {
    font.fail_at(*n, "'" + font.qualified(key) +
                         "' is a palette index 0..255 or a colour \"#rrggbb\", such as "
                         "\"#203040\"");
  }
  return static_cast<std::uint8_t>(*font.integer(key, 0, 255));
}

// The keys each form of [font] reads; any other key of the section would be left unread.
struct FontForm {
  std::string_view name;  // for messages: "a font sheet with offsets"
  std::vector<std::string_view> keys;
};

// The first source key found decides the form. build_font has already made sure that exactly one
// is present, so the order of these tests does not change the result.
FontForm font_form(const TomlSection& font) {
  static const std::vector<std::string_view> kDrawnStyle = {
      "origin",   "characters", "small_to_capital", "colours",
      "gradient", "background", "outline",          "outline_colour"};
  // The list is taken by value, so the shared style keys are appended to a copy and kDrawnStyle
  // stays unchanged.
  const auto with_style = [](std::vector<std::string_view> keys) {
    keys.insert(keys.end(), kDrawnStyle.begin(), kDrawnStyle.end());
    return keys;
  };
  // The keys a drawn font refuses with a message of their own ('scale' of a TrueType font,
  // 'size' and 'cell' of a console font) are left to those messages.
  if (font.has("truetype"))
    return {"a TrueType font", with_style({"truetype", "size", "cell", "scale"})};
  if (font.has("bitmap")) return {"a bitmap font", with_style({"bitmap", "size", "cell", "scale"})};
  if (font.has("psf")) return {"a console font", with_style({"psf", "scale", "cell", "size"})};
  if (font.has("offsets")) {
    // With offsets the glyph positions are given outright, so the grid keys 'cell', 'origin' and
    // 'characters' are refused, and so is 'small_to_capital', which this path never looks at.
    return {"a font sheet with offsets", {"sheet", "offsets", "glyph_width", "glyph_height"}};
  }
  return {"a font sheet on a grid", {"sheet", "cell", "origin", "characters", "small_to_capital"}};
}

void refuse_unread_font_keys(const TomlSection& font) {
  // only_keys accepts whatever some form of [font] knows; this narrower check catches a key that
  // belongs to another form, such as 'gradient' beside 'sheet'. It stops at the first such key and
  // lists the ones the chosen form takes.
  const FontForm form = font_form(font);
  for (const auto& [key, value] : font.table()) {
    if (std::ranges::find(form.keys, key.str()) != form.keys.end()) continue;
    font.fail(
        key.str(), "'" + font.qualified(key.str()) + "' is not read by " + std::string(form.name) +
                       "; remove it (the keys of " + std::string(form.name) + " are " +
                       [&] {
                         std::string list;
                         for (std::string_view k : form.keys)
                           list += (list.empty() ? "" : ", ") + std::string(k);
                         return list;
                       }() +
                       ")");
  }
}

void set_glyph_size(BuildContext& context, int width, int height) {
  fields::glyph_width.set(context.image, static_cast<std::uint16_t>(width));
  fields::glyph_height.set(context.image, static_cast<std::uint16_t>(height));
}

void write_table(BuildContext& context, const std::array<std::uint16_t, 256>& table) {
  for (std::size_t c = 0; c < table.size(); ++c)
    fields::glyph_offset.set(context.image, c, table[c]);
}

// Copies the sheet's pixels, then fills the glyph table in one of two ways: straight from 256
// listed offsets, or from a grid of characters. Both end by setting one glyph size for the whole
// font.
void build_sheet_font(BuildContext& context, const TomlSection& font) {
  const PngPicture png = context.read_screen_png(font, "sheet", "a font sheet is 320 x 200");
  if (!png.indexed) {
    font.fail("sheet", "'" + *font.string("sheet") +
                           "' must be an indexed PNG whose colour indices are the picture's "
                           "palette colours");
  }
  // Only the indices are copied, not the PNG's own palette, so each index shows whatever colour
  // the picture's palette holds there.
  std::ranges::copy(png.indices, fields::font_sheet.span(context.image).begin());
  if (font.has("offsets")) {
    const auto offsets = *font.integers("offsets", 0, 65535);
    // The table has one entry for each possible byte code, so a shorter list would leave codes
    // without a chosen position.
    if (offsets.size() != 256) {
      font.fail("offsets",
                "'font.offsets' must list 256 sheet offsets, one per glyph code; it "
                "lists " +
                    std::to_string(offsets.size()));
    }
    std::array<std::uint16_t, 256> table{};
    for (std::size_t c = 0; c < 256; ++c) table[c] = static_cast<std::uint16_t>(offsets[c]);
    write_table(context, table);
    // Offsets tell where glyphs start but not how large they are, so both sizes must be given. The
    // range here is just what the 16-bit fields can hold.
    const auto w = font.integer("glyph_width", 0, 65535);
    const auto h = font.integer("glyph_height", 0, 65535);
    if (!w || !h) font.fail("offsets", "with 'offsets', give 'glyph_width' and 'glyph_height' too");
    set_glyph_size(context, static_cast<int>(*w), static_cast<int>(*h));
    return;
  }
  // read_grid would also refuse the empty default passed below, but with a message about an empty
  // list; this one explains both ways to describe a sheet.
  if (!font.has("characters")) {
    font.fail("sheet",
              "say where the glyphs lie: 'cell' and 'characters' (and 'origin'), or "
              "'offsets' with 'glyph_width' and 'glyph_height'");
  }
  const Grid grid = read_grid(font, "");
  // Small letters are mapped to capitals unless 'small_to_capital' is false; drawn fonts share
  // this default.
  write_table(context, glyph_table(grid.codes, grid.offsets,
                                   font.boolean("small_to_capital").value_or(true)));
  set_glyph_size(context, grid.cell_width, grid.cell_height);
}

// "'A', 'W' and '@'" (at most eight named, then how many more), for messages about glyphs.
std::string quoted_characters(const std::vector<char32_t>& characters) {
  std::string text;
  constexpr std::size_t kNamed = 8;
  for (std::size_t i = 0; i < characters.size() && i < kNamed; ++i) {
    // " and " can only precede the last of eight or fewer characters. With ten, the eight named
    // are joined by commas and " and 2 more" follows.
    if (i > 0) text += i + 1 == characters.size() ? " and " : ", ";
    text += "'" + io::encode_utf8(characters[i]) + "'";
  }
  if (characters.size() > kNamed)
    text += " and " + std::to_string(characters.size() - kNamed) + " more";
  return text;
}

// What a font file holds, failing at `key` when FreeType cannot read it.
FontKind read_font_kind(const TomlSection& font, std::string_view key,
                        std::span<const std::uint8_t> bytes) {
  // No return follows the catch block, so this function depends on fail not returning.
  try {
    return font_kind(bytes);
  } catch (const FontInputError& e) {
    font.fail(key, "'" + *font.string(key) + "': " + e.what());
  }
}

// The strike of a bitmap font that `size` names (its size in pixels), the first without it.
std::size_t bitmap_strike(const TomlSection& font, const FontKind& kind) {
  // The result is an index into kind.strikes, which build_rendered_font uses both for the cell
  // size and for drawing. If two strikes share a size, the first one wins.
  const std::string name = *font.string("bitmap");
  if (kind.strikes.empty()) font.fail("bitmap", "'" + name + "' holds no bitmap glyphs");
  if (!font.has("size")) return 0;
  const auto size = font.integer("size", 1, 400);
  // The list of sizes grows while searching, so by the time no strike has matched it is complete
  // for the message.
  std::string sizes;
  for (std::size_t i = 0; i < kind.strikes.size(); ++i) {
    if (kind.strikes[i].size == *size) return i;
    sizes += (i > 0 ? ", " : "") + std::to_string(kind.strikes[i].size);
  }
  font.fail("size", "'" + name + "' has no glyphs of size " + std::to_string(*size) +
                        "; its sizes are " + sizes + " (in pixels)");
}

// A scalable font's size in pixels: `size = N`, `size = "fit"` (the largest at which every
// glyph fits its cell) or, without `size`, three quarters of the cell's height, or the largest
// size that fits when that is less. A size at which glyphs leave their cell is an error naming
// them and the largest size that fits.
int truetype_size(BuildContext& context, const TomlSection& font,
                  std::span<const std::uint8_t> bytes, TrueTypeStyle style,
                  const std::vector<char32_t>& characters) {
  // A null node means 'size' was not written, which is kept apart from a written size to the end:
  // a default may be lowered to fit, but a size the user chose is never changed.
  const toml::node* given = font.node("size");
  const std::string cell = std::to_string(style.cell_width) + " x " +
                           std::to_string(style.cell_height) + " pixels" +
                           (style.has_outline ? " (less a border of one for the outline)" : "");
  // Wrapped in a lambda so the search runs only when its answer is needed: for "fit", or after the
  // trial drawing has found glyphs that leave their cell. An empty result means no size fits.
  const auto largest = [&] {
    try {
      return largest_fitting_size(bytes, style, characters);
    } catch (const FontInputError& e) {
      font.fail("truetype", "'" + *font.string("truetype") + "': " + e.what());
    }
  };
  if (given != nullptr && !given->is_integer()) {
    if (!given->is_string() || given->as_string()->get() != "fit") {
      font.fail_at(*given,
                   "'font.size' is a size in pixels from 4 to 400, or \"fit\" for the largest at "
                   "which every glyph fits its cell");
    }
    const auto fit = largest();
    if (!fit) {
      font.fail("size", "no size from 4 lets every glyph fit the cell of " + cell +
                            "; give a larger 'cell'");
    }
    // The chosen size is reported so that the user can see what "fit" came to and write it as a
    // number.
    context.diagnostics.warn(
        font.file().note(font.place("size"), "size \"fit\" is " + std::to_string(*fit)));
    return *fit;
  }
  // A cell 16 high gives size 12. A cell 4 high would give 3, which the clamp raises to 4, the
  // smallest size accepted.
  style.pixel_size = given != nullptr ? static_cast<int>(*font.integer("size", 4, 400))
                                      : std::clamp(style.cell_height * 3 / 4, 4, 400);
  // A trial drawing to learn which glyphs are clipped. It goes to a scratch buffer the size of the
  // sheet, with all offsets zero, so the glyphs overdraw each other and the real sheet is
  // untouched.
  std::vector<std::uint8_t> scratch(64000);
  std::vector<char32_t> clipped;
  try {
    clipped =
        render_truetype(bytes, style, characters, std::vector<std::uint16_t>(characters.size()),
                        std::span<std::uint8_t, 64000>(scratch.data(), 64000))
            .clipped;
  } catch (const FontInputError& e) {
    font.fail("truetype", "'" + *font.string("truetype") + "': " + e.what());
  }
  if (clipped.empty()) return style.pixel_size;
  const auto fit = largest();
  // With no size written, a too large default is replaced by the largest that fits, and a note
  // says so.
  if (given == nullptr && fit) {
    context.diagnostics.warn(font.file().note(
        font.place("truetype"), "without 'size', the font is drawn at size " +
                                    std::to_string(*fit) +
                                    ", the largest at which every glyph "
                                    "fits the cell (three quarters of its height, " +
                                    std::to_string(style.pixel_size) + ", does not)"));
    return *fit;
  }
  const std::string what = std::to_string(clipped.size()) +
                           (clipped.size() == 1 ? " glyph does" : " glyphs do") +
                           " not fit the cell of " + cell + " at size " +
                           std::to_string(style.pixel_size) + ": " + quoted_characters(clipped);
  // With a written size the error points at 'size', otherwise at 'cell', since there is no 'size'
  // key to point at.
  if (!fit)
    font.fail(given ? "size" : "cell", what + "; no size from 4 fits " +
                                           (clipped.size() == 1 ? "it" : "them") +
                                           ": give a larger 'cell'");
  // Reached only with a written size that is too large and a smaller one that fits, so both the
  // 'size' key and *fit exist here.
  font.fail("size", what + "; the largest size at which all fit is " + std::to_string(*fit) +
                        ": write size = " + std::to_string(*fit) +
                        " (or size = \"fit\"), or give a larger 'cell'");
}

// TrueType, bitmap and console fonts are drawn with a gradient; `key` names the font file.
void build_rendered_font(BuildContext& context, const TomlSection& font, std::string_view key) {
  // The steps depend on each other: the font must be identified before its cell is known, the cell
  // fixes the grid, the grid fixes the offsets to draw at, and the table and palette are written
  // once drawing has succeeded.
  const bool console = key == "psf";
  const bool bitmap = key == "bitmap";
  const std::string name = *font.string(key);
  if (key == "truetype" && font.has("scale")) {
    font.fail("scale",
              "'font.scale' enlarges the dots of a bitmap or console font; a TrueType "
              "font takes 'size' instead");
  }
  if (console && font.has("size")) {
    font.fail("size", "a console font has one size, 8 x 16 dots; enlarge it with 'scale'");
  }
  // For a TrueType font the scale stays 1; giving the key was refused above.
  const int scale =
      console || bitmap ? static_cast<int>(font.integer("scale", 1, 4).value_or(1)) : 1;
  if (console && font.has("cell")) {
    font.fail("cell", "a console font's cell is 8 x 16 dots times 'scale'; give 'scale' instead");
  }
  const toml::node* colours = font.node("colours");
  if (colours == nullptr) {
    font.fail(key,
              "a drawn font needs 'colours = \"FIRST..END\"', the palette range of its "
              "gradient");
  }
  std::vector<std::uint8_t> bytes = context.read_file(font, key, kLargestFont, FileRole::font);
  if (bitmap) {
    // Bitmap fonts are mostly kept gzip-compressed, which FreeType's BDF reader does not undo.
    try {
      // The limit here is on the unpacked size, so a small compressed file cannot expand without
      // bound.
      bytes = console_font_bytes(bytes, name, kLargestBitmapFont);
    } catch (const render::FontError& e) {
      font.fail(key, e.what());
    }
  }
  // For a console font this stays at its defaults, because such a font is parsed by parse_psf
  // instead. Later uses of kind are therefore guarded by the font's form.
  FontKind kind;
  if (!console) kind = read_font_kind(font, key, bytes);
  // The two kinds take different keys for their size, so a file given under the wrong key is
  // refused with the right key in the message instead of being drawn anyway.
  if (key == "truetype" && !kind.scalable) {
    font.fail(key, "'" + name +
                       "' is a bitmap font, drawn at its own sizes only; give it as 'bitmap = \"" +
                       name + "\"', with 'scale' to enlarge its dots");
  }
  if (bitmap && kind.scalable) {
    font.fail(key, "'" + name + "' is a scalable font; give it as 'truetype = \"" + name +
                       "\"', with 'size'");
  }
  std::optional<std::pair<int, int>> fixed_cell;
  std::size_t strike = 0;
  // Scale 2 makes cells of 16 x 32, and the sheet holds 20 x 6 = 120 of them. Scale 4 makes 32 x
  // 64, only 10 x 3 = 30 cells, so the 95 default characters no longer fit and read_grid asks for
  // fewer.
  if (console) fixed_cell = std::pair{8 * scale, 16 * scale};
  if (bitmap) {
    strike = bitmap_strike(font, kind);
    const FontKind::Strike& s = kind.strikes[strike];
    if (!font.has("cell")) {
      // The strike's own cell comes from the font file and has not passed the range check in
      // cell_size, so it is tested here. A zero width or height would otherwise reach the
      // divisions in read_grid.
      if (s.cell_width < 1 || s.cell_height < 1 || s.cell_width * scale > kSheetWidth ||
          s.cell_height * scale > kSheetHeight) {
        font.fail(font.has("scale") ? "scale" : "bitmap",
                  "'" + name + "' draws its glyphs in cells of " + std::to_string(s.cell_width) +
                      " x " + std::to_string(s.cell_height) + " dots, which at scale " +
                      std::to_string(scale) + " do not fit the 320 x 200 sheet; give 'cell'");
      }
      // When 'cell' is given, fixed_cell stays empty and read_grid reads the key instead. That
      // cell is already in pixels and is not multiplied by the scale.
      fixed_cell = std::pair{s.cell_width * scale, s.cell_height * scale};
    }
  }
  const Grid grid = read_grid(font, kPrintableAscii, fixed_cell);
  if (!console && !kind.unicode) {
    // Without a Unicode map FreeType finds glyphs by the font's own codes, which agree with
    // Unicode for ASCII only.
    std::vector<char32_t> beyond_ascii;
    // Each character is named once, in the order of 'characters', even if it is listed several
    // times.
    for (const char32_t c : grid.characters) {
      if (c > 0x7E && std::ranges::find(beyond_ascii, c) == beyond_ascii.end())
        beyond_ascii.push_back(c);
    }
    if (!beyond_ascii.empty()) {
      context.diagnostics.warn(context.settings.warning(
          font.place(key),
          "'" + name +
              "' has no Unicode map, so its glyphs are found by the "
              "font's own codes: " +
              quoted_characters(beyond_ascii) +
              (beyond_ascii.size() == 1 ? " takes the glyph of its Unicode number"
                                        : " take the glyphs of their Unicode numbers") +
              " in the font's encoding, which may show another character"));
    }
  }
  TrueTypeStyle style;
  style.cell_width = grid.cell_width;
  style.cell_height = grid.cell_height;
  // The range is half open: first belongs to it and end does not, as the loops over it below
  // assume.
  const ColourRange range = read_colour_range(font, *colours, "'font.colours'");
  style.first_colour = static_cast<std::uint8_t>(range.first);
  style.colour_count = range.count();
  // Colours given as "#rrggbb" resolve here to the index they were placed at, so the picture's
  // colours must have been settled by now.
  style.background = colour_index(context, font, "background").value_or(0);
  if (const auto outline = colour_index(context, font, "outline")) {
    style.has_outline = true;
    style.outline = static_cast<std::uint8_t>(*outline);
  }
  // 64000 is 320 x 200, one byte per pixel. The view points into the image, so the drawing
  // functions write straight to the final sheet.
  auto sheet = fields::font_sheet.span(context.image).first<64000>();
  // Filling must come before drawing: it gives unused cells the background colour and clears what
  // the sheet held before.
  std::ranges::fill(sheet, style.background);
  if (console) {
    try {
      const render::TextFont psf =
          render::parse_psf(console_font_bytes(bytes, name, kLargestConsoleFont), name);
      // A console font is drawn by code page 437 codes, whereas the other two are drawn by the
      // characters themselves.
      render_console_font(psf, scale, style, grid.codes, grid.offsets, sheet);
    } catch (const render::FontError& e) {
      font.fail(key, e.what());
    }
  } else {
    // The size is settled last, because the trial drawing needs the finished cell and outline
    // settings. A bitmap font has its size fixed by the strike and the scale.
    if (!bitmap) style.pixel_size = truetype_size(context, font, bytes, style, grid.characters);
    DrawnGlyphs drawn;
    try {
      drawn = bitmap ? render_bitmap_font(bytes, strike, scale, style, grid.characters,
                                          grid.offsets, sheet)
                     : render_truetype(bytes, style, grid.characters, grid.offsets, sheet);
    } catch (const FontInputError& e) {
      font.fail(key, "'" + name + "': " + e.what());
    }
    // Only bitmap fonts need this check after drawing; for TrueType, truetype_size has already
    // refused or avoided a size that clips.
    if (bitmap && !drawn.clipped.empty()) {
      font.fail(font.has("cell") ? "cell" : "bitmap",
                std::to_string(drawn.clipped.size()) +
                    (drawn.clipped.size() == 1 ? " glyph reaches" : " glyphs reach") +
                    " outside the cell of " + std::to_string(grid.cell_width) + " x " +
                    std::to_string(grid.cell_height) +
                    " pixels: " + quoted_characters(drawn.clipped) +
                    "; give a larger 'cell = [WIDTH, HEIGHT]' (in pixels, dots times 'scale')");
    }
  }
  // Small letters mapped to capitals use the capitals' cells, so a font may list capitals alone.
  write_table(context, glyph_table(grid.codes, grid.offsets,
                                   font.boolean("small_to_capital").value_or(true)));
  set_glyph_size(context, grid.cell_width, grid.cell_height);

  // The gradient's colours, spread evenly over the stops, top row first.
  auto palette = fields::picture_palette.span(context.image);
  // Without 'gradient' the palette entries of the range are left alone and the glyphs show the
  // colours already there. With it they are overwritten, so the picture and its palette must
  // already be in the image.
  if (const toml::node* gradient = font.node("gradient")) {
    // An indexed picture keeps its own colour numbers: say so if it paints with these.
    const auto pixels = fields::picture_pixels.span(context.image);
    const auto used = std::ranges::count_if(
        pixels, [&](std::uint8_t p) { return p >= range.first && p < range.end; });
    if (used > 0) {
      context.diagnostics.warn(context.settings.warning(
          font.place("colours"), std::to_string(used) +
                                     " pixels of the picture use the font's gradient colours, "
                                     "which the gradient replaces; choose a range the picture "
                                     "leaves free"));
    }
    const auto colours = read_gradient(font, *gradient, "'font.gradient'", range.count());
    // A palette entry takes three bytes: for a range starting at 16, the colour at i = 2 goes to
    // bytes 54 to 56.
    for (int i = 0; i < range.count(); ++i) {
      std::copy(colours[static_cast<std::size_t>(i)].begin(),
                colours[static_cast<std::size_t>(i)].end(),
                palette.begin() + 3 * (range.first + i));
    }
  }
  if (const toml::node* outline_colour = font.node("outline_colour")) {
    // Without an outline index there is no palette entry for the colour to go to.
    if (!style.has_outline) font.fail("outline_colour", "give 'outline = N' with 'outline_colour'");
    const auto rgb = read_colour(font, *outline_colour);
    // Written after the gradient, so if the outline's index lies inside the gradient's range, this
    // colour wins.
    std::copy(rgb.begin(), rgb.end(), palette.begin() + 3 * style.outline);
  }
}

}  // namespace

// Marks the palette entries that build_rendered_font will overwrite. A font sheet overwrites none,
// so nothing is marked for it.
std::array<bool, 256> reserved_font_colours(const TomlSection& font) {
  std::array<bool, 256> reserved{};
  if (!font.has("truetype") && !font.has("psf") && !font.has("bitmap")) return reserved;
  // The range counts as reserved only with 'gradient'; without it the font borrows the picture's
  // colours and changes none of them.
  if (const toml::node* colours = font.node("colours");
      colours != nullptr && font.has("gradient")) {
    const ColourRange r = read_colour_range(font, *colours, "'font.colours'");
    for (int c = r.first; c < r.end; ++c) reserved[static_cast<std::size_t>(c)] = true;
  }
  // Likewise, an outline index alone merely refers to an existing colour; 'outline_colour' is what
  // replaces that entry.
  if (font.has("outline_colour")) {
    if (const auto outline = font.integer("outline", 0, 255))
      reserved[static_cast<std::size_t>(*outline)] = true;
  }
  return reserved;
}

// Gathers the colours written as "#rrggbb" so that they can be given palette entries. It must run
// before colour_index looks them up.
void collect_font_colours(BuildContext& context, const TomlSection& font) {
  if (!font.has("truetype") && !font.has("psf") && !font.has("bitmap")) return;
  for (const std::string_view key : {"background", "outline"}) {
    const toml::node* n = font.node(key);
    // Numbers are skipped here; colour_index checks their range when the font is built.
    if (n == nullptr || !n->is_string()) continue;
    const auto rgb = parse_colour(n->as_string()->get());
    if (!rgb) {
      font.fail_at(*n, "'" + font.qualified(key) +
                           "' is a palette index 0..255 or a colour \"#rrggbb\", such as "
                           "\"#203040\"");
    }
    // A colour by value already says what the outline looks like, so 'outline_colour' goes only
    // with a palette index.
    if (key == "outline" && font.has("outline_colour")) {
      font.fail("outline_colour",
                "the outline's colour is given twice; write outline = \"#rrggbb\" alone, or "
                "outline = N (a palette index) with outline_colour");
    }
    // The qualified key is the name by which colour_index finds the entry again, and the place
    // lets later messages point at the value itself.
    context.colours_by_value.push_back(
        {font.qualified(key), n->as_string()->get(), *rgb, place_of(*n)});
  }
}

void build_font(BuildContext& context, const std::optional<TomlSection>& font) {
  if (!font) return;  // the stored glyph table: every code at the sheet's top-left corner
  font->only_keys(project_keys::kFont);
  // The four booleans add up as integers, so this refuses both no source at all (0) and several at
  // once (2 or more).
  if (font->has("sheet") + font->has("truetype") + font->has("bitmap") + font->has("psf") != 1) {
    font->fail("sheet",
               "[font] takes one of 'sheet = \"FILE.png\"', 'truetype = \"FILE.ttf\"', "
               "'bitmap = \"FILE.bdf\"' or 'psf = \"FILE.psf\"'");
  }
  // Must follow the count above: with two sources font_form would pick one and blame the other as
  // an unread key.
  refuse_unread_font_keys(*font);
  if (font->has("sheet")) {
    build_sheet_font(context, *font);
  } else {
    build_rendered_font(context, *font,
                        font->has("psf")      ? "psf"
                        : font->has("bitmap") ? "bitmap"
                                              : "truetype");
  }
}

}  // namespace vgaintro::authoring
