// The --allow-outside option of every command that builds a project folder (build, play and
// its --watch rebuilds, inspect, record, shot, scan, gallery): one definition, so that each
// command takes it, describes it and passes it to the builder alike.
#pragma once

#include <string>
#include <vector>

#include "app/command_line.hpp"

namespace vgaintro::app {

// What the option gathered: the places outside the project folder its files may come from.
struct OutsideAllowance {
  std::string command;             // the command that took the option, for the messages
  std::vector<std::string> paths;  // each folder or file given, in order
};

// Adds --allow-outside PATH (repeatable) to `command`; `target` must live as long as the
// command line (a field of the command's arguments).
Option add_allow_outside_option(Command& command, OutsideAllowance& target);

}  // namespace vgaintro::app
