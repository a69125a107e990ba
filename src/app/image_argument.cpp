/*
 * Turns a command's optional image argument into an image in memory. load_image_argument tries the
 * cases in order: no argument, "-", a project, then a plain image file. Image and build errors are
 * caught there and become one message on standard error and an empty result, so a caller tests the
 * optional and picks its own exit status.
 */
#include "app/image_argument.hpp"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "authoring/project_builder.hpp"
#include "demo/demo_intro.hpp"
#include "image/executable_form.hpp"

namespace vgaintro::app {

namespace {

// Read to one byte past the largest valid size, so that a long input shows.
image::IntroImage read_standard_input() {
  std::vector<std::uint8_t> bytes(image::kExecutableSize + 1);
  std::size_t got = 0;
  while (got < bytes.size()) {
    const std::size_t n = std::fread(bytes.data() + got, 1, bytes.size() - got, stdin);
    // fread gives 0 at end of input and on a read error alike; either way the bytes read so far go
    // to the parser.
    if (n == 0) break;
    got += n;
  }
  bytes.resize(got);
  return image::parse_image_file(bytes, "standard input");
}

}  // namespace

bool is_project_argument(const std::string& argument) {
  // With an error_code these calls give false instead of throwing, so an unreadable path is no
  // folder here.
  std::error_code error;
  // A folder without intro.toml is left to the image loader, which says it is a folder.
  return (std::filesystem::is_directory(argument, error) &&
          std::filesystem::exists(std::filesystem::path(argument) / authoring::kProjectFileName,
                                  error)) ||
         std::filesystem::path(argument).filename() == authoring::kProjectFileName;
}

std::optional<image::IntroImage> load_image_argument(const std::optional<std::string>& file) {
  if (!file) return demo::make_demo_intro();
  try {
    if (*file == "-") return read_standard_input();
    if (is_project_argument(*file)) {
      authoring::BuiltProject built = authoring::build_project(*file, {});
      for (const std::string& w : built.warnings) std::fprintf(stderr, "vgaintro: %s\n", w.c_str());
      // A member is not moved implicitly on return; without the move the image would be copied.
      return std::move(built.image);
    }
    return image::load_image_file(*file);
  } catch (const image::ImageFileError& e) {
    std::fprintf(stderr, "vgaintro: %s\n", e.what());
    return std::nullopt;
  } catch (const authoring::BuildError& e) {
    std::fprintf(stderr, "vgaintro: %s\n", e.what());
    return std::nullopt;
  }
}

}  // namespace vgaintro::app
