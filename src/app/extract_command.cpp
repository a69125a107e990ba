// vgaintro extract IMAGE -o DIR: an intro image taken apart into a project folder that builds
// back to the same bytes.
#include <cstdio>
#include <memory>
#include <string>

#include "app/commands.hpp"
#include "app/exit_status.hpp"
#include "authoring/diagnostic.hpp"
#include "authoring/project_extractor.hpp"
#include "image/executable_form.hpp"
#include "io/atomic_file.hpp"
#include "render/png_writer.hpp"

namespace vgaintro::app {

namespace {
struct ExtractArguments {
  std::string image;
  std::string output;
};
}  // namespace

std::function<int()> add_extract_command(CLI::App& app) {
  auto args = std::make_shared<ExtractArguments>();
  CLI::App* extract = app.add_subcommand(
      "extract",
      "Take an intro image apart into a project folder that builds back to the same bytes.");
  extract->add_option("IMAGE", args->image, "intro image: executable or raw")->required();
  extract->add_option("-o,--output", args->output, "project folder to write")->required();
  return [args] {
    image::IntroImage image;
    try {
      image = image::load_image_file(args->image);
    } catch (const image::ImageFileError& e) {
      std::fprintf(stderr, "vgaintro: %s\n", e.what());
      return kExitBadInput;
    }
    authoring::ExtractReport report;
    try {
      report = authoring::extract_project(image, args->output);
    } catch (const io::WriteError& e) {
      std::fprintf(stderr, "vgaintro: %s\n", e.what());
      return kExitRunFailure;
    } catch (const render::PngError& e) {
      std::fprintf(stderr, "vgaintro: %s\n", e.what());
      return kExitRunFailure;
    } catch (const authoring::BuildError& e) {
      std::fprintf(stderr, "vgaintro: the extracted project does not build: %s\n", e.what());
      return kExitRunFailure;
    }
    std::fprintf(stderr, "vgaintro: wrote the project '%s' (%zu files, %zu bytes in [raw])\n",
                 args->output.c_str(), report.files.size(), report.raw_bytes);
    if (!report.broken_limits.empty()) {
      std::fprintf(stderr,
                   "vgaintro: the image breaks %zu limits of a well-formed intro; build the "
                   "project with --allow-out-of-limits\n",
                   report.broken_limits.size());
    }
    return 0;
  };
}

}  // namespace vgaintro::app
