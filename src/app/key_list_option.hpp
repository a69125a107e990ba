// The --keys option of the commands that run an image on emulated time (play --headless,
// record): one key script syntax, parsed and refused the same way everywhere.
#pragma once

#include <string>
#include <vector>

#include "app/command_line.hpp"
#include "run/key_script.hpp"

namespace vgaintro::app {

// `target` must live as long as the command line (a field of the command's arguments).
// `what` opens the help text; the syntax and the ranges follow it.
Option add_key_list_option(Command& command, std::vector<run::KeyEvent>& target,
                           const std::string& what);

}  // namespace vgaintro::app
