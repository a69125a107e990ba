// vgaintro: plays self-running VGA intros on an emulated PC.
#include <cstdio>
#include <exception>
#include <string>

#include "app/command_line.hpp"
#include "app/commands.hpp"
#include "app/exit_status.hpp"
#include "io/atomic_file.hpp"

int main(int argc, char** argv) {
  using namespace vgaintro;
  io::remove_temporaries_on_signals();
  app::CommandLine line(
      "vgaintro", "vgaintro plays the self-running VGA intros of the MS-DOS era on an emulated PC.",
      VGAINTRO_VERSION);
  line.set_footer(
      "Exit status: 0 (or the presentation's own exit code) after a complete run; 1 a run-time "
      "failure (no display, a file or standard output that cannot be written, a snapshot "
      "never reached); 2 bad input or usage; 3 the run was stopped by --max-retraces; 4 "
      "'inspect --check' found limits broken. A closed pipe (as with '| head') ends vgaintro "
      "quietly, as SIGPIPE ends other tools.");
  app::add_play_command(line);
  app::add_demo_command(line);
  app::add_inspect_command(line);
  app::add_record_command(line);
  app::add_build_command(line);
  app::add_extract_command(line);
  app::add_new_command(line);
  try {
    return line.run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vgaintro: %s\n", e.what());
    return app::kExitRunFailure;
  }
}
