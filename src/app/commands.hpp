// The commands of the vgaintro command line.
#pragma once

#include "app/command_line.hpp"

namespace vgaintro::app {

// Each adds its command, with its options, help text and action, to `line`.
void add_play_command(CommandLine& line);
void add_demo_command(CommandLine& line);
void add_inspect_command(CommandLine& line);
void add_record_command(CommandLine& line);
void add_build_command(CommandLine& line);
void add_extract_command(CommandLine& line);
void add_new_command(CommandLine& line);

}  // namespace vgaintro::app
