// vgaintro build PROJECT -o OUT [--raw] [--allow-out-of-limits] [--allow-outside PATH]...: a
// project folder made into an intro image.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/commands.hpp"
#include "app/exit_status.hpp"
#include "app/output_folder.hpp"
#include "app/project_build_options.hpp"
#include "app/project_build_progress.hpp"
#include "authoring/project_builder.hpp"
#include "image/executable_form.hpp"
#include "io/atomic_file.hpp"

namespace vgaintro::app {

namespace {
// Filled by the parser through the bindings made in add_build_command, then read by run_build; an
// optional left empty means the argument was not given.
struct BuildArguments {
  std::optional<std::string> project;
  std::optional<std::string> output;
  bool raw = false;
  LimitsAllowance limits;
  OutsideAllowance outside;
};

int run_build(const BuildArguments& args) {
  // Both are dereferenced below without another check; -o is not registered as required, so its
  // absence is told here.
  if (!args.project || !args.output) {
    std::fputs(
        "vgaintro: build: give the project and -o FILE, e.g. 'vgaintro build myintro -o "
        "intro.exe'\n",
        stderr);
    return kExitBadInput;
  }
  // Asked before the build, so that a missing folder is refused without first doing all the work.
  if (refuse_missing_output_folder(*args.output)) return kExitRunFailure;
  authoring::BuiltProject built;
  try {
    built = build_project_showing_progress(*args.project,
                                           project_build_options(args.outside, args.limits));
  } catch (const authoring::BuildError& e) {
    std::fprintf(stderr, "vgaintro: %s\n", e.what());
    return kExitBadInput;
  }
  // A build that throws leaves no result to read, so these warnings appear only for a project that
  // was built.
  for (const std::string& w : built.warnings) std::fprintf(stderr, "vgaintro: %s\n", w.c_str());
  try {
    if (args.raw) {
      io::write_file(*args.output, built.image.bytes());
    } else {
      io::write_file(*args.output, image::to_executable_form(built.image));
    }
  } catch (const io::WriteError& e) {
    // A failed write is a run failure, unlike a BuildError, which blames the input.
    std::fprintf(stderr, "vgaintro: %s\n", e.what());
    return kExitRunFailure;
  }
  // Messages go to standard error because with - standard output carries the image; there is then
  // no file to name.
  if (*args.output != "-") std::fprintf(stderr, "vgaintro: wrote '%s'\n", args.output->c_str());
  return 0;
}
}  // namespace

void add_build_command(CommandLine& line) {
  // Shared because the options write into these fields and the action reads them after this
  // function has returned; the action's copy of the pointer keeps them alive.
  auto args = std::make_shared<BuildArguments>();
  Command build = line.add_command(
      "build", "Build an intro image from a project folder (intro.toml and the files it names).",
      [args] { return run_build(*args); });
  add_argument(build, "PROJECT", args->project, "the project folder, or its intro.toml",
               Argument::required);
  add_text_option(build, "-o,--output", "FILE", args->output,
                  "the file to write, in a folder that exists (replaced only once it is complete); "
                  "- for standard output");
  add_flag(build, "--raw", args->raw,
           "write the raw 191,134-byte image instead of the executable form");
  add_allow_out_of_limits_option(build, args->limits);
  add_allow_outside_option(build, args->outside);
  build.add_note(
      "Errors name the file, line and column, quote the line and point at the place; the "
      "status is then 2.");
  build.add_example("vgaintro build examples/demo -o demo.exe", "the demo's project as an intro");
}

}  // namespace vgaintro::app
