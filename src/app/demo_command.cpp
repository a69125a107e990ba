// vgaintro demo -o FILE: writes the built-in demo intro in the executable form.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/commands.hpp"
#include "app/exit_status.hpp"
#include "app/output_folder.hpp"
#include "demo/demo_intro.hpp"
#include "image/executable_form.hpp"

namespace vgaintro::app {

void add_demo_command(CommandLine& line) {
  // The option writes into this variable during parse() and the action reads it later. The
  // action's copy of the pointer keeps it alive after this function returns.
  auto output = std::make_shared<std::optional<std::string>>();
  Command demo = line.add_command(
      "demo", "Write the built-in demo intro as an executable intro image (191,358 bytes).",
      [output] {
        // parse() lets the command run without -o, so its absence is caught here as a usage
        // mistake.
        if (!*output) {
          std::fputs(
              "vgaintro: demo: -o FILE is missing; say where to write the intro, e.g. "
              "'vgaintro demo -o demo.exe' (- for standard output)\n",
              stderr);
          return kExitBadInput;
        }
        // The folder is checked before the demo is made, so a missing one ends the command before
        // any image is written.
        if (refuse_missing_output_folder(**output)) return kExitRunFailure;
        try {
          image::write_executable_file(**output, demo::make_demo_intro());
        } catch (const image::ImageFileError& e) {
          std::fprintf(stderr, "vgaintro: %s\n", e.what());
          return kExitRunFailure;
        }
        // With "-" there is no file to name. The note goes to standard error, apart from an image
        // sent to standard output.
        if (**output != "-") {
          std::fprintf(stderr, "vgaintro: wrote the demo intro to '%s'\n", (*output)->c_str());
        }
        return 0;
      });
  add_text_option(demo, "-o,--output", "FILE", *output,
                  "the file to write, in a folder that exists (replaced only once it is "
                  "complete); - for standard output");
  demo.add_example("vgaintro demo -o demo.exe", "the demo as a file to play, inspect or edit");
  demo.add_example("vgaintro demo -o - | sha256sum", "the same bytes on standard output");
}

}  // namespace vgaintro::app
