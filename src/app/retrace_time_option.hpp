// The options that take a point in emulated time (play --start-at, shot --at): a retrace number
// or seconds such as 12.5s, up to the largest retrace number a run takes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/command_line.hpp"

namespace vgaintro::app {

// `target` gets the retrace and must live as long as the command line.
Option add_retrace_time_option(Command& command, const std::string& names,
                               const std::string& placeholder, const std::string& help,
                               std::optional<std::uint64_t>& target);

}  // namespace vgaintro::app
