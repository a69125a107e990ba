// vgaintro inspect [IMAGE]: the settings, the message and the limits of an intro image.
#include <cstdio>
#include <memory>
#include <string>

#include "app/commands.hpp"
#include "app/exit_status.hpp"
#include "demo/demo_intro.hpp"
#include "image/executable_form.hpp"
#include "tools/image_report.hpp"

namespace vgaintro::app {

std::function<int()> add_inspect_command(CLI::App& app) {
  auto path = std::make_shared<std::string>();
  CLI::App* inspect = app.add_subcommand(
      "inspect",
      "Show an intro image's settings, its message with the commands spelled out, and every "
      "limit its data breaks (the built-in demo when no image is given).");
  inspect->add_option("IMAGE", *path, "intro image file");
  return [path] {
    image::IntroImage image;
    try {
      image = path->empty() ? demo::make_demo_intro() : image::load_image_file(*path);
    } catch (const image::ImageFileError& e) {
      std::fprintf(stderr, "vgaintro: %s\n", e.what());
      return kExitBadInput;
    }
    std::fputs(tools::image_report(image).c_str(), stdout);
    return 0;
  };
}

}  // namespace vgaintro::app
