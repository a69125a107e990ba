// The commands of the vgaintro command line. A new command gets its own file in src/app with an
// add_NAME_command(CommandLine&) declared here and called in vgaintro_command_line(); it
// describes its options with the add_* functions of command_line.hpp (add_number_option for
// every number) and never includes CLI11 itself.
#pragma once

#include "app/command_line.hpp"

namespace vgaintro::app {

// The whole vgaintro command line: every command with its options, help texts and actions.
CommandLine vgaintro_command_line();

// Each adds its command, with its options, help text and action, to `line`.
void add_play_command(CommandLine& line);
void add_demo_command(CommandLine& line);
void add_inspect_command(CommandLine& line);
void add_record_command(CommandLine& line);
void add_build_command(CommandLine& line);
void add_extract_command(CommandLine& line);
void add_new_command(CommandLine& line);
void add_scan_command(CommandLine& line);
void add_shot_command(CommandLine& line);
void add_gallery_command(CommandLine& line);

}  // namespace vgaintro::app
