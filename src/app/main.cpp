// vgaintro: plays self-running VGA intros on an emulated PC.
#include <cstdio>
#include <exception>
#include <string>

#include "app/commands.hpp"
#include "app/exit_status.hpp"

int main(int argc, char** argv) {
  using namespace vgaintro::app;
  CLI::App app{"vgaintro plays the self-running VGA intros of the MS-DOS era on an emulated PC.",
               "vgaintro"};
  app.set_version_flag("--version", std::string("vgaintro ") + VGAINTRO_VERSION);
  app.require_subcommand(0, 1);
  app.footer(
      "Exit status: the presentation's own exit code (0) after a complete run; 1 a run-time\n"
      "failure (no display, a file that cannot be written); 2 bad input or usage; 3 the run\n"
      "was stopped by --max-retraces.\n"
      "Run 'vgaintro COMMAND --help' for the options of a command.");
  const auto play = add_play_command(app);
  const auto demo = add_demo_command(app);
  const auto inspect = add_inspect_command(app);
  const auto build = add_build_command(app);
  const auto extract = add_extract_command(app);
  const auto new_project = add_new_command(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);  // --help and --version
    std::fprintf(stderr, "vgaintro: %s\nRun 'vgaintro --help' for usage.\n", e.what());
    return kExitBadInput;
  }
  try {
    for (const CLI::App* sub : app.get_subcommands()) {
      if (sub->get_name() == "play") return play();
      if (sub->get_name() == "demo") return demo();
      if (sub->get_name() == "inspect") return inspect();
      if (sub->get_name() == "build") return build();
      if (sub->get_name() == "extract") return extract();
      if (sub->get_name() == "new") return new_project();
    }
    std::fputs(app.help().c_str(), stdout);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vgaintro: %s\n", e.what());
    return kExitRunFailure;
  }
}
