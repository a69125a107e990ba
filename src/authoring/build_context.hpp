// What every step of a project build shares: the folder, intro.toml, the warnings, the files
// read so far and the image being filled.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/build_progress.hpp"
#include "authoring/diagnostic.hpp"
#include "authoring/png_input.hpp"
#include "authoring/project_files.hpp"
#include "authoring/toml_reader.hpp"
#include "image/intro_image.hpp"

namespace vgaintro::authoring {

// A range of palette colours, first..end with the end excluded (as the message's commands).
struct ColourRange {
  int first = 0;
  int end = 0;
  [[nodiscard]] int count() const { return end - first; }
};

// A colour that a key names by value ("#203040") rather than by palette index: the picture's
// step gives it an index (one that holds it already, or one it sets aside for it).
struct ColourByValue {
  std::string key;                    // as in messages, "font.background"
  std::string text;                   // as written
  std::array<std::uint8_t, 3> rgb{};  // 6-bit
  SourcePlace place;
  int index = -1;
};

struct BuildContext {
  BuildContext(ReadableFolders folders_in, SourceFile settings_in, Diagnostics diagnostics_in)
      : folders(std::move(folders_in)),
        settings(std::move(settings_in)),
        diagnostics(std::move(diagnostics_in)) {}

  ReadableFolders folders;
  SourceFile settings;
  Diagnostics diagnostics;
  std::vector<std::filesystem::path> inputs;
  image::IntroImage image;
  std::vector<ColourByValue> colours_by_value;
  BuildProgress progress;  // of the slow steps; may be empty

  // The index given to the colour that `key` names by value; -1 when it names none.
  [[nodiscard]] int index_of_colour_key(std::string_view key) const;

  // Where the bytes of scroll_text came from, so that a limit the message breaks points into it.
  struct MessageOrigin {
    std::optional<SourceFile> file;    // message.txt; empty for inline text or no [message]
    std::vector<std::size_t> offsets;  // per byte of scroll_text: its offset in `file`
    std::optional<SourcePlace> place;  // the inline `text` in intro.toml
  } message;

  // The bytes of the file that `section.key` names (relative to the project folder unless
  // absolute); fails at the key when it cannot be read, lies outside the folders the project
  // may read, or is larger than `max_bytes`.
  std::vector<std::uint8_t> read_file(const TomlSection& section, std::string_view key,
                                      std::size_t max_bytes, FileRole role = FileRole::project);
  // The same as text, with the name to quote in messages about its lines.
  SourceFile read_text(const TomlSection& section, std::string_view key, std::size_t max_bytes);
  // The PNG that `section.key` names, decoded; fails at the key when it is not one. Pictures
  // other than 320 x 200 are refused with `size_fault` after the name.
  PngPicture read_screen_png(const TomlSection& section, std::string_view key,
                             std::string_view size_fault);
};

// "first..end" from a string, both 0..256 and end above first.
ColourRange read_colour_range(const TomlSection& section, const toml::node& node,
                              std::string_view what);
std::optional<ColourRange> parse_colour_range(std::string_view text);
// "#rrggbb" as 6-bit DAC components.
std::array<std::uint8_t, 3> read_colour(const TomlSection& section, const toml::node& node);
std::optional<std::array<std::uint8_t, 3>> parse_colour(std::string_view text);

// `count` colours (6-bit) spread evenly over the stops of a list of two or more "#rrggbb".
std::vector<std::array<std::uint8_t, 3>> read_gradient(const TomlSection& section,
                                                       const toml::node& node,
                                                       std::string_view what, int count);

// The steps of build_project, in the order it runs them.
std::array<bool, 256> reserved_font_colours(const TomlSection& font);
// The font's colours given by value, for build_picture to place in the palette.
void collect_font_colours(BuildContext& context, const TomlSection& font);
void build_picture(BuildContext& context, const TomlSection& picture,
                   const std::array<bool, 256>& font_colours);
void build_font(BuildContext& context, const std::optional<TomlSection>& font);
void build_path(BuildContext& context, const std::optional<TomlSection>& path);
void build_settings(BuildContext& context, const TomlSection& top);
void build_tiles(BuildContext& context, const std::optional<TomlSection>& tiles);
void build_end_screen(BuildContext& context, const std::optional<TomlSection>& end_screen);
void build_message(BuildContext& context, const std::optional<TomlSection>& message);
// The sections that decide the limits of the built image, to point at when one is broken.
struct LimitSources {
  const TomlSection& top;
  const std::optional<TomlSection>& font;
  const std::optional<TomlSection>& path;
  const std::optional<TomlSection>& end_screen;
  const std::optional<TomlSection>& tiles;
};
// Every limit the image breaks, reported at the place in the project that set it; with `raw`,
// only those that the [raw] bytes brought in (reported at [raw]), the others being known.
void check_limits(BuildContext& context, const LimitSources& sources);
void check_raw_limits(BuildContext& context, SourcePlace raw,
                      const std::vector<std::string>& known);
void apply_raw_bytes(BuildContext& context, const std::optional<TomlSection>& raw);

}  // namespace vgaintro::authoring
