// vgaintro extract IMAGE -o DIR: an intro image taken apart into a project folder that builds
// back to the same bytes.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/commands.hpp"
#include "app/exit_status.hpp"
#include "app/image_argument.hpp"
#include "authoring/diagnostic.hpp"
#include "authoring/project_extractor.hpp"
#include "image/executable_form.hpp"
#include "io/atomic_file.hpp"
#include "render/png_writer.hpp"

namespace vgaintro::app {

namespace {
// Filled by the option checks during parse() and read by run_extract once the command is chosen.
struct ExtractArguments {
  std::optional<std::string> image;
  std::optional<std::string> output;
  bool force = false;
};

// Loads the image, then writes the project. What is wrong with the input or the request ends with
// kExitBadInput, and a failure while writing with kExitRunFailure, so scripts can tell the two
// apart.
int run_extract(const ExtractArguments& args) {
  // Both are checked here because parse() does not enforce either; the dereferences below rely on
  // it.
  if (!args.image || !args.output) {
    std::fputs(
        "vgaintro: extract: give the image and -o DIR, e.g. 'vgaintro extract intro.exe "
        "-o myintro'\n",
        stderr);
    return kExitBadInput;
  }
  image::IntroImage image;
  try {
    // The image is loaded in full before extract_project is called, so an unreadable image or
    // archive leaves the output folder untouched.
    image = load_image_or_archive(*args.image);
  } catch (const image::ImageFileError& e) {
    std::fprintf(stderr, "vgaintro: %s\n", e.what());
    return kExitBadInput;
  } catch (const collection::ArchiveError& e) {
    std::fprintf(stderr, "vgaintro: %s\n", e.what());
    return kExitBadInput;
  }
  authoring::ExtractReport report;
  try {
    report = authoring::extract_project(image, *args.output, {.replace = args.force});
  } catch (const authoring::ExtractRefused& e) {
    std::fprintf(stderr, "vgaintro: extract: %s\n", e.what());
    return kExitBadInput;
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
               args.output->c_str(), report.files.size(), report.raw_bytes);
  // Broken limits are no failure of the extraction: the project has been written and the status
  // stays 0. The note only tells the user which option the later build needs.
  if (!report.broken_limits.empty()) {
    std::fprintf(stderr,
                 "vgaintro: the image breaks %zu limits of a well-formed intro; build the project "
                 "with --allow-out-of-limits\n",
                 report.broken_limits.size());
  }
  return 0;
}
}  // namespace

void add_extract_command(CommandLine& line) {
  // The options below keep references into this object, while the action holds a shared pointer to
  // it. That copy keeps the fields alive after this function returns, for as long as the command
  // exists.
  auto args = std::make_shared<ExtractArguments>();
  Command extract = line.add_command(
      "extract",
      "Take an intro image apart into a project folder that builds back to the same "
      "bytes.",
      [args] { return run_extract(*args); });
  add_argument(extract, "IMAGE", args->image,
               "intro image: an executable or a raw image, an archive (.zip, .lha) holding one, or "
               "ARCHIVE:ENTRY",
               Argument::required);
  add_text_option(extract, "-o,--output", "DIR", args->output,
                  "the project folder to write (created when missing); a folder that holds files "
                  "is refused unless --force");
  add_flag(extract, "--force", args->force,
           "write into a folder that holds files: the project's files replace their namesakes "
           "there, each at once and only when all are written; the folder's other files stay");
  extract.add_example(
      "vgaintro extract intro.exe -o myintro && vgaintro build myintro -o "
      "again.exe",
      "again.exe holds the same bytes as intro.exe");
}

}  // namespace vgaintro::app
