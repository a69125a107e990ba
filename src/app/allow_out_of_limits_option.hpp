// The --allow-out-of-limits option of the commands that build a project folder to write, play
// or show what it makes (build, play and its --watch rebuilds, record, shot, gallery): one
// definition, so that each command takes it, describes it and passes it to the builder alike.
//
// inspect (with or without --check) and scan take no such option: telling which limits an intro
// breaks is what they are for, so a project folder given to them is always built with such data
// kept, each broken limit said at its place in the project and in their report (see
// limits_reported()). A refusal to build never suggests an option the command does not take.
#pragma once

#include <string>

#include "app/command_line.hpp"

namespace vgaintro::app {

// How the project folders a command builds treat data outside the limits of a well-formed intro.
struct LimitsAllowance {
  // The command that takes --allow-out-of-limits ("play"), for the error of a broken limit;
  // empty when the command takes no such option.
  std::string command;
  bool allowed = false;  // the data is kept, a warning for each limit it breaks
};

// Adds the flag --allow-out-of-limits to `command`; `target` must live as long as the command
// line (a field of the command's arguments).
Option add_allow_out_of_limits_option(Command& command, LimitsAllowance& target);

// What the commands that report limits (inspect, scan) build with: the data always kept, so that
// each broken limit is reported rather than the first one refused.
LimitsAllowance limits_reported();

}  // namespace vgaintro::app
