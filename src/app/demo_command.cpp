// vgaintro demo -o FILE: writes the built-in demo intro in the executable form.
#include <cstdio>
#include <memory>
#include <string>

#include "app/commands.hpp"
#include "app/exit_status.hpp"
#include "demo/demo_intro.hpp"
#include "image/executable_form.hpp"

namespace vgaintro::app {

std::function<int()> add_demo_command(CLI::App& app) {
  auto output = std::make_shared<std::string>();
  CLI::App* demo = app.add_subcommand(
      "demo", "Write the built-in demo intro as an executable intro image (191,358 bytes).");
  demo->add_option("-o,--output", *output, "file to write")->required();
  return [output] {
    try {
      image::write_executable_file(*output, demo::make_demo_intro());
    } catch (const image::ImageFileError& e) {
      std::fprintf(stderr, "vgaintro: %s\n", e.what());
      return kExitRunFailure;
    }
    std::fprintf(stderr, "vgaintro: wrote the demo intro to '%s'\n", output->c_str());
    return 0;
  };
}

}  // namespace vgaintro::app
