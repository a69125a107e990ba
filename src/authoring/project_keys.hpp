// The keys intro.toml takes, section by section. The builder refuses every other key (a
// misspelt one would otherwise be ignored), and the project format's manual page and README
// name each of these; a test holds the two together.
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace vgaintro::authoring::project_keys {

inline constexpr std::string_view kTop[] = {
    "id_text", "startup", "entry",   "exit", "rise_step", "drop_step",  "scroll_speed", "code",
    "picture", "font",    "message", "path", "tiles",     "end_screen", "raw"};
inline constexpr std::string_view kPicture[] = {"file", "fit", "keep_free", "fixed"};
inline constexpr std::string_view kFont[] = {
    "sheet",   "truetype", "bitmap",     "psf",     "scale",          "size",
    "cell",    "origin",   "characters", "offsets", "glyph_width",    "glyph_height",
    "colours", "gradient", "background", "outline", "outline_colour", "small_to_capital"};
inline constexpr std::string_view kMessage[] = {"file", "text"};
inline constexpr std::string_view kPath[] = {
    "points", "offsets", "shape",  "mask",       "from",     "to",      "amplitude", "periods",
    "phase",  "centre",  "radius", "from_angle", "to_angle", "control", "row_step"};
inline constexpr std::string_view kTiles[] = {"reveal", "erase", "seed"};
inline constexpr std::string_view kEndScreen[] = {"file", "colour", "length", "cursor_row",
                                                  "cursor_hex"};
// [raw] takes image offsets as its keys ("0x10170"), not names.

struct Section {
  std::string_view name;  // empty: the top level
  std::span<const std::string_view> keys;
};

inline constexpr std::array<Section, 7> kSections = {{{"", kTop},
                                                      {"picture", kPicture},
                                                      {"font", kFont},
                                                      {"message", kMessage},
                                                      {"path", kPath},
                                                      {"tiles", kTiles},
                                                      {"end_screen", kEndScreen}}};

}  // namespace vgaintro::authoring::project_keys
