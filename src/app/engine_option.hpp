// The --engine option of the commands that run an image (play, record, shot): the same choices
// everywhere, and the engine each names.
#pragma once

#include <string>

#include "app/command_line.hpp"
#include "run/presentation.hpp"

namespace vgaintro::app {

// `target` holds the choice ("native" unless given) and must live as long as the command line.
Option add_engine_option(Command& command, std::string& target, const std::string& help);

// The engine a choice of the option names.
run::Engine engine_named(const std::string& choice);

}  // namespace vgaintro::app
