// vgaintro build DIR|DIR/intro.toml -o OUT [--raw] [--allow-out-of-limits]: a project folder
// made into an intro image.
#include <cstdio>
#include <memory>
#include <string>

#include "app/commands.hpp"
#include "app/exit_status.hpp"
#include "authoring/project_builder.hpp"
#include "image/executable_form.hpp"
#include "io/atomic_file.hpp"

namespace vgaintro::app {

namespace {
struct BuildArguments {
  std::string project;
  std::string output;
  bool raw = false;
  bool allow_out_of_limits = false;
};
}  // namespace

std::function<int()> add_build_command(CLI::App& app) {
  auto args = std::make_shared<BuildArguments>();
  CLI::App* build = app.add_subcommand(
      "build", "Build an intro image from a project folder (intro.toml and the files it names).");
  build->add_option("PROJECT", args->project, "project folder, or its intro.toml")->required();
  build->add_option("-o,--output", args->output, "file to write (- for standard output)")
      ->required();
  build->add_flag("--raw", args->raw, "write the raw 191,134-byte image, not the executable form");
  build->add_flag("--allow-out-of-limits", args->allow_out_of_limits,
                  "keep data outside the limits of a well-formed intro (warned about)");
  return [args] {
    authoring::BuiltProject built;
    try {
      built = authoring::build_project(args->project,
                                       {.allow_out_of_limits = args->allow_out_of_limits});
    } catch (const authoring::BuildError& e) {
      std::fprintf(stderr, "vgaintro: %s\n", e.what());
      return kExitBadInput;
    }
    for (const std::string& w : built.warnings) std::fprintf(stderr, "vgaintro: %s\n", w.c_str());
    try {
      if (args->raw) {
        io::write_file(args->output, built.image.bytes());
      } else {
        io::write_file(args->output, image::to_executable_form(built.image));
      }
    } catch (const io::WriteError& e) {
      std::fprintf(stderr, "vgaintro: %s\n", e.what());
      return kExitRunFailure;
    }
    if (args->output != "-") {
      std::fprintf(stderr, "vgaintro: wrote '%s'\n", args->output.c_str());
    }
    return 0;
  };
}

}  // namespace vgaintro::app
