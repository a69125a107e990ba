#include "authoring/project_builder.hpp"

#include <algorithm>

#include "authoring/build_context.hpp"
#include "image/fields.hpp"
#include "image/limits.hpp"
#include "image/stored_values.hpp"

namespace vgaintro::authoring {

namespace {

constexpr std::size_t kLargestSettingsFile = 4u << 20;

SourceFile read_settings(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) {
    throw BuildError(file.string() +
                     ": error: no such project file; a project is a folder "
                     "with an intro.toml (vgaintro new DIR starts one)");
  }
  if (std::filesystem::file_size(file, error) > kLargestSettingsFile) {
    throw BuildError(file.string() + ": error: far too large for a project's settings");
  }
  std::FILE* in = std::fopen(file.c_str(), "rb");
  if (in == nullptr) throw BuildError(file.string() + ": error: cannot be read");
  SourceFile source;
  source.display_name = file.string();
  char buffer[65536];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0 &&
         source.text.size() <= kLargestSettingsFile) {
    source.text.append(buffer, n);
  }
  std::fclose(in);
  return source;
}

}  // namespace

std::filesystem::path project_file(const std::filesystem::path& project) {
  std::error_code error;
  if (std::filesystem::is_directory(project, error)) return project / kProjectFileName;
  return project;
}

BuiltProject build_project(const std::filesystem::path& project, const BuildOptions& options) {
  const std::filesystem::path settings_path = project_file(project);
  BuildContext context(settings_path.parent_path(), read_settings(settings_path),
                       options.allow_out_of_limits);
  context.inputs.push_back(settings_path);
  const toml::table table = parse_toml(context.settings);
  const TomlSection top(table, context.settings, "");
  top.only_keys({"id_text", "startup", "entry", "exit", "rise_step", "drop_step", "scroll_speed",
                 "code", "picture", "font", "message", "path", "tiles", "end_screen", "raw"});
  const auto picture = top.section("picture");
  if (!picture) {
    context.settings.fail({1, 1},
                          "the project has no picture; add [picture] with "
                          "file = \"picture.png\" (320 x 200)");
  }
  const auto font = top.section("font");
  const auto path = top.section("path");
  const auto message = top.section("message");
  const auto tiles = top.section("tiles");
  const auto end_screen = top.section("end_screen");
  const auto raw = top.section("raw");

  image::write_stored_values(context.image);
  build_settings(context, top);
  if (font) collect_font_colours(context, *font);
  build_picture(context, *picture, font ? reserved_font_colours(*font) : std::array<bool, 256>{});
  build_font(context, font);
  build_path(context, path);
  build_tiles(context, tiles);
  build_end_screen(context, end_screen);
  build_message(context, message);

  // The bytes two areas share keep the data block's and the stack's stored values.
  const auto sheet_tail = context.image.span(*image::find_field("font_sheet_tail"));
  std::ranges::fill(sheet_tail, 0x78);
  std::ranges::fill(fields::stack_area.span(context.image), 0);
  check_limits(context, {top, font, path, end_screen});
  if (raw) {
    const std::vector<std::string> known = image::broken_limits(context.image);
    apply_raw_bytes(context, raw);
    check_raw_limits(context, top.place("raw"), known);
  }
  return {std::move(context.image), context.diagnostics.warnings(), std::move(context.inputs)};
}

}  // namespace vgaintro::authoring
