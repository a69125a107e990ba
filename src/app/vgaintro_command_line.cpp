// The vgaintro command line as main() and the option parser's fuzz target use it.
#include "app/commands.hpp"

namespace vgaintro::app {

// Builds a new command line on each call and parses nothing. A command exists for the user only
// once its add function is called here.
CommandLine vgaintro_command_line() {
  CommandLine line(
      "vgaintro", "vgaintro plays the self-running VGA intros of the MS-DOS era on an emulated PC.",
      VGAINTRO_VERSION);
  // The exit codes are written out as plain text, so a change to what the commands return has to
  // be made here too.
  line.set_footer(
      "Exit status: 0 (or the presentation's own exit code) after a complete run; 1 a run-time "
      "failure (no display, a library that is not installed, a file or standard output that "
      "cannot be written, a snapshot never reached); 2 bad input or usage; 3 the run was stopped "
      "by --max-retraces; 4 "
      "'inspect --check' found limits broken. A closed pipe (as with '| head') ends vgaintro "
      "quietly, as SIGPIPE ends other tools.");
  add_play_command(line);
  add_demo_command(line);
  add_inspect_command(line);
  add_record_command(line);
  add_build_command(line);
  add_extract_command(line);
  add_new_command(line);
  add_scan_command(line);
  add_shot_command(line);
  add_gallery_command(line);
  return line;
}

}  // namespace vgaintro::app
