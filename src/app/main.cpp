// vgaintro: plays self-running VGA intros on an emulated PC.
#include <cstdio>
#include <exception>

#include "app/commands.hpp"
#include "app/exit_status.hpp"
#include "io/atomic_file.hpp"
#include "io/input_files.hpp"
#include "io/removed_on_signal.hpp"

int main(int argc, char** argv) {
  using namespace vgaintro;
  // Both calls come before the command line runs, so that they are in place before a command reads
  // or writes its files.
  io::remove_temporaries_on_signals();
  io::guard_inputs_from_outputs();
  try {
    return app::vgaintro_command_line().run(argc, argv);
  } catch (const std::exception& e) {
    // Standard exceptions that a command lets through end here.
    std::fprintf(stderr, "vgaintro: %s\n", e.what());
    return app::kExitRunFailure;
  }
}
