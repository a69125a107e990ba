// [font]: the font sheet and glyph table, from a sheet PNG (with a grid or a table of offsets)
// or from a TrueType/OpenType font rendered with a colour gradient.
#include <algorithm>

#include "authoring/build_context.hpp"
#include "authoring/console_font.hpp"
#include "authoring/glyph_codes.hpp"
#include "authoring/png_input.hpp"
#include "authoring/truetype_font.hpp"
#include "image/fields.hpp"

namespace vgaintro::authoring {

namespace {

constexpr std::size_t kLargestFont = 64u << 20;
// A console font of 512 glyphs of 32 x 32 dots with its Unicode table is well below this.
constexpr std::size_t kLargestConsoleFont = 1u << 20;
constexpr int kSheetWidth = 320;
constexpr int kSheetHeight = 200;
constexpr std::string_view kPrintableAscii =
    " !\"#$%&'()*+,-./"
    "0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~";

struct Grid {
  int cell_width = 0;
  int cell_height = 0;
  std::vector<std::uint16_t> offsets;  // one per character, in order
  std::vector<std::uint8_t> codes;
  std::vector<char32_t> characters;
};

std::pair<int, int> cell_size(const TomlSection& font) {
  const auto cell = font.integer_pair("cell", {1, kSheetWidth}, {1, kSheetHeight});
  if (!cell)
    font.fail("cell", "[font] needs 'cell = [WIDTH, HEIGHT]', the size of a glyph in pixels");
  return {static_cast<int>(cell->first), static_cast<int>(cell->second)};
}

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
  const int columns = (kSheetWidth - ox) / g.cell_width;
  const int rows = (kSheetHeight - oy) / g.cell_height;
  if (static_cast<long>(chars->size()) > static_cast<long>(columns) * rows) {
    font.fail(font.has("characters") ? "characters" : "cell",
              std::to_string(chars->size()) + " characters do not fit the sheet: it holds " +
                  std::to_string(columns) + " x " + std::to_string(rows) + " cells of " +
                  std::to_string(g.cell_width) + " x " + std::to_string(g.cell_height) +
                  "; give fewer characters or a smaller cell");
  }
  for (std::size_t i = 0; i < chars->size(); ++i) {
    const auto code = cp437_code((*chars)[i]);
    if (!code) {
      font.fail("characters", "character " + std::to_string(i + 1) +
                                  " of 'font.characters' is not in code page 437, so no glyph "
                                  "code can show it");
    }
    const int column = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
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
  const toml::node* n = font.node(key);
  if (n == nullptr) return std::nullopt;
  if (n->is_string()) {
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

void set_glyph_size(BuildContext& context, int width, int height) {
  fields::glyph_width.set(context.image, static_cast<std::uint16_t>(width));
  fields::glyph_height.set(context.image, static_cast<std::uint16_t>(height));
}

void write_table(BuildContext& context, const std::array<std::uint16_t, 256>& table) {
  for (std::size_t c = 0; c < table.size(); ++c)
    fields::glyph_offset.set(context.image, c, table[c]);
}

void build_sheet_font(BuildContext& context, const TomlSection& font) {
  const PngPicture png = context.read_screen_png(font, "sheet", "a font sheet is 320 x 200");
  if (!png.indexed) {
    font.fail("sheet", "'" + *font.string("sheet") +
                           "' must be an indexed PNG whose colour indices are the picture's "
                           "palette colours");
  }
  std::ranges::copy(png.indices, fields::font_sheet.span(context.image).begin());
  if (font.has("offsets")) {
    const auto offsets = *font.integers("offsets", 0, 65535);
    if (offsets.size() != 256) {
      font.fail("offsets",
                "'font.offsets' must list 256 sheet offsets, one per glyph code; it "
                "lists " +
                    std::to_string(offsets.size()));
    }
    std::array<std::uint16_t, 256> table{};
    for (std::size_t c = 0; c < 256; ++c) table[c] = static_cast<std::uint16_t>(offsets[c]);
    write_table(context, table);
    const auto w = font.integer("glyph_width", 0, 65535);
    const auto h = font.integer("glyph_height", 0, 65535);
    if (!w || !h) font.fail("offsets", "with 'offsets', give 'glyph_width' and 'glyph_height' too");
    set_glyph_size(context, static_cast<int>(*w), static_cast<int>(*h));
    return;
  }
  if (!font.has("characters")) {
    font.fail("sheet",
              "say where the glyphs lie: 'cell' and 'characters' (and 'origin'), or "
              "'offsets' with 'glyph_width' and 'glyph_height'");
  }
  const Grid grid = read_grid(font, "");
  write_table(context, glyph_table(grid.codes, grid.offsets,
                                   font.boolean("small_to_capital").value_or(true)));
  set_glyph_size(context, grid.cell_width, grid.cell_height);
}

// TrueType and console fonts are drawn with a gradient; `key` names the font file.
void build_rendered_font(BuildContext& context, const TomlSection& font, std::string_view key) {
  const bool console = key == "psf";
  const int scale = console ? static_cast<int>(font.integer("scale", 1, 4).value_or(1)) : 1;
  if (console && font.has("cell")) {
    font.fail("cell", "a console font's cell is 8 x 16 dots times 'scale'; give 'scale' instead");
  }
  const Grid grid =
      read_grid(font, kPrintableAscii,
                console ? std::optional(std::pair{8 * scale, 16 * scale}) : std::nullopt);
  TrueTypeStyle style;
  style.cell_width = grid.cell_width;
  style.cell_height = grid.cell_height;
  style.pixel_size =
      static_cast<int>(font.integer("size", 4, 400).value_or(grid.cell_height * 3 / 4));
  const toml::node* colours = font.node("colours");
  if (colours == nullptr) {
    font.fail(key,
              "a drawn font needs 'colours = \"FIRST..END\"', the palette range of its "
              "gradient");
  }
  const ColourRange range = read_colour_range(font, *colours, "'font.colours'");
  style.first_colour = static_cast<std::uint8_t>(range.first);
  style.colour_count = range.count();
  style.background = colour_index(context, font, "background").value_or(0);
  if (const auto outline = colour_index(context, font, "outline")) {
    style.has_outline = true;
    style.outline = static_cast<std::uint8_t>(*outline);
  }
  auto sheet = fields::font_sheet.span(context.image).first<64000>();
  std::ranges::fill(sheet, style.background);
  if (console) {
    const auto bytes = context.read_file(font, key, kLargestFont, FileRole::font);
    try {
      const render::TextFont psf = render::parse_psf(
          console_font_bytes(bytes, *font.string(key), kLargestConsoleFont), *font.string(key));
      render_console_font(psf, scale, style, grid.codes, grid.offsets, sheet);
    } catch (const render::FontError& e) {
      font.fail(key, e.what());
    }
  } else {
    const auto bytes = context.read_file(font, key, kLargestFont, FileRole::font);
    try {
      render_truetype(bytes, style, grid.characters, grid.offsets, sheet);
    } catch (const FontInputError& e) {
      font.fail(key, "'" + *font.string(key) + "': " + e.what());
    }
  }
  write_table(context, glyph_table(grid.codes, grid.offsets,
                                   font.boolean("small_to_capital").value_or(true)));
  set_glyph_size(context, grid.cell_width, grid.cell_height);

  // The gradient's colours, spread evenly over the stops, top row first.
  auto palette = fields::picture_palette.span(context.image);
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
    for (int i = 0; i < range.count(); ++i) {
      std::copy(colours[static_cast<std::size_t>(i)].begin(),
                colours[static_cast<std::size_t>(i)].end(),
                palette.begin() + 3 * (range.first + i));
    }
  }
  if (const toml::node* outline_colour = font.node("outline_colour")) {
    if (!style.has_outline) font.fail("outline_colour", "give 'outline = N' with 'outline_colour'");
    const auto rgb = read_colour(font, *outline_colour);
    std::copy(rgb.begin(), rgb.end(), palette.begin() + 3 * style.outline);
  }
}

}  // namespace

std::array<bool, 256> reserved_font_colours(const TomlSection& font) {
  std::array<bool, 256> reserved{};
  if (!font.has("truetype") && !font.has("psf")) return reserved;
  if (const toml::node* colours = font.node("colours");
      colours != nullptr && font.has("gradient")) {
    const ColourRange r = read_colour_range(font, *colours, "'font.colours'");
    for (int c = r.first; c < r.end; ++c) reserved[static_cast<std::size_t>(c)] = true;
  }
  if (font.has("outline_colour")) {
    if (const auto outline = font.integer("outline", 0, 255))
      reserved[static_cast<std::size_t>(*outline)] = true;
  }
  return reserved;
}

void collect_font_colours(BuildContext& context, const TomlSection& font) {
  if (!font.has("truetype") && !font.has("psf")) return;
  for (const std::string_view key : {"background", "outline"}) {
    const toml::node* n = font.node(key);
    if (n == nullptr || !n->is_string()) continue;
    const auto rgb = parse_colour(n->as_string()->get());
    if (!rgb) {
      font.fail_at(*n, "'" + font.qualified(key) +
                           "' is a palette index 0..255 or a colour \"#rrggbb\", such as "
                           "\"#203040\"");
    }
    if (key == "outline" && font.has("outline_colour")) {
      font.fail("outline_colour",
                "the outline's colour is given twice; write outline = \"#rrggbb\" alone, or "
                "outline = N (a palette index) with outline_colour");
    }
    context.colours_by_value.push_back(
        {font.qualified(key), n->as_string()->get(), *rgb, place_of(*n)});
  }
}

void build_font(BuildContext& context, const std::optional<TomlSection>& font) {
  if (!font) return;  // the stored glyph table: every code at the sheet's top-left corner
  font->only_keys({"sheet", "truetype", "psf", "scale", "size", "cell", "origin", "characters",
                   "offsets", "glyph_width", "glyph_height", "colours", "gradient", "background",
                   "outline", "outline_colour", "small_to_capital"});
  if (font->has("sheet") + font->has("truetype") + font->has("psf") != 1) {
    font->fail("sheet",
               "[font] takes one of 'sheet = \"FILE.png\"', 'truetype = \"FILE.ttf\"' "
               "or 'psf = \"FILE.psf\"'");
  }
  if (font->has("sheet")) {
    build_sheet_font(context, *font);
  } else {
    build_rendered_font(context, *font, font->has("psf") ? "psf" : "truetype");
  }
}

}  // namespace vgaintro::authoring
