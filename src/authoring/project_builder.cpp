/*
 * Builds an intro's image from a project folder or its settings file. build_project checks where
 * the settings file really lies, reads and parses it, then has each build step write its section's
 * part into one shared BuildContext, which also gathers the warnings and the list of input files.
 * The order of the steps matters: stored values first, the project's sections over them, the
 * limits check next and raw bytes last. Faults found here end the build with a BuildError.
 */
#include "authoring/project_builder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "authoring/build_context.hpp"
#include "authoring/project_keys.hpp"
#include "image/fields.hpp"
#include "image/limits.hpp"
#include "image/stored_values.hpp"
#include "io/input_files.hpp"
#include "io/read_fully.hpp"

namespace vgaintro::authoring {

namespace {

// 4 MiB; a file of exactly that size still passes. It is checked before the text buffer is
// allocated.
constexpr std::size_t kLargestSettingsFile = 4u << 20;

SourceFile read_settings(const std::filesystem::path& file) {
  const std::string name = file.string();
  // Without waiting: a FIFO named intro.toml would otherwise hold the build up for a writer.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0 && errno == ENOENT) {
    throw BuildError(name +
                     ": error: no such project file; a project is a folder "
                     "with an intro.toml (vgaintro new DIR starts one)");
  }
  if (fd < 0) throw BuildError(name + ": error: cannot be read: " + std::strerror(errno));
  struct Closer {
    int fd;
    // Closes the descriptor on every way out from here, the throws included.
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat status {};
  // Asks about the open descriptor, not the path, so the checks hold for the very file that is
  // read, even if the path is replaced meanwhile.
  if (::fstat(fd, &status) != 0) {
    throw BuildError(name + ": error: cannot be read: " + std::strerror(errno));
  }
  if (!S_ISREG(status.st_mode)) {
    throw BuildError(name + ": error: is " + file_kind(status.st_mode) +
                     ", not a project file; a project's intro.toml is a text file");
  }
  io::note_input_file(fd, name);
  if (static_cast<std::uintmax_t>(status.st_size) > kLargestSettingsFile) {
    throw BuildError(name + ": error: far too large for a project's settings");
  }
  SourceFile source;
  source.display_name = name;
  source.text.resize(static_cast<std::size_t>(status.st_size));
  const io::FullRead read = io::read_fully(fd, std::as_writable_bytes(std::span(source.text)));
  if (read.error != 0) {
    throw BuildError(name + ": error: cannot be read: " + std::strerror(read.error));
  }
  // The file may have shrunk since fstat: only the bytes really read are kept. Bytes added since
  // then are not read, as the buffer has the earlier size.
  source.text.resize(read.filled);
  return source;
}

}  // namespace

std::filesystem::path project_file(const std::filesystem::path& project) {
  std::error_code error;
  // With the error code a path that cannot be examined does not throw: it counts as no folder and
  // comes back unchanged, for read_settings to report.
  if (std::filesystem::is_directory(project, error)) return project / kProjectFileName;
  return project;
}

BuiltProject build_project(const std::filesystem::path& project, const BuildOptions& options) {
  const std::filesystem::path settings_path = project_file(project);
  ReadableFolders folders{settings_path.parent_path(), options.allowed_outside,
                          options.allow_outside_command};
  // intro.toml too: a link to a file elsewhere would have the build take its values.
  std::error_code error;
  // A path that cannot be resolved, such as a missing file, skips this check; read_settings then
  // gives the reason.
  if (const auto real = std::filesystem::canonical(settings_path, error); !error) {
    if (const auto fault = outside_fault(folders, real, FileRole::project)) {
      throw BuildError(settings_path.string() + ": error: " + *fault);
    }
  }
  // `folders` is moved from here, so the check above has to come before.
  BuildContext context(
      std::move(folders), read_settings(settings_path),
      Diagnostics(options.allow_out_of_limits, options.allow_out_of_limits_command));
  context.progress = options.progress;
  context.inputs.push_back(settings_path);
  const toml::table table = parse_toml(context.settings);
  const TomlSection top(table, context.settings, "");
  top.only_keys(project_keys::kTop);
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

  // Comes before the build steps, so that where both write, the project's values stand.
  image::write_stored_values(context.image);
  build_settings(context, top);
  if (font) collect_font_colours(context, *font);
  // Only [picture] is required. Without a [font] the reserved set is all false, and the later
  // steps are handed an empty optional for a section that is absent.
  build_picture(context, *picture, font ? reserved_font_colours(*font) : std::array<bool, 256>{});
  build_font(context, font);
  build_path(context, path);
  build_tiles(context, tiles);
  build_end_screen(context, end_screen);
  build_message(context, message);

  // The bytes two areas share keep the data block's and the stack's stored values.
  const auto sheet_tail = context.image.span(*image::find_field("font_sheet_tail"));
  // Filled after the build steps, so that nothing they wrote in these two areas remains.
  std::ranges::fill(sheet_tail, 0x78);
  std::ranges::fill(fields::stack_area.span(context.image), 0);
  check_limits(context, {top, font, path, end_screen, tiles});
  if (raw) {
    // Taken before the raw bytes go in, so that check_raw_limits can be given the limits that were
    // already broken without them.
    const std::vector<std::string> known = image::broken_limits(context.image);
    apply_raw_bytes(context, raw);
    check_raw_limits(context, top.place("raw"), known);
  }
  return {std::move(context.image), context.diagnostics.warnings(), std::move(context.inputs)};
}

}  // namespace vgaintro::authoring
