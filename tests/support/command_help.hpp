// The commands and options the built program's help lists: what the tests hold the bash
// completion and the manual page to.
#pragma once

#include <string>
#include <vector>

namespace vgaintro::testing {

// The commands `vgaintro --help` lists under "Commands:", in its order.
std::vector<std::string> command_names();

// The options `vgaintro COMMAND --help` (or `vgaintro --help` for an empty command) lists under
// "Options:", each as its names ({"-o", "--output"}), --help among them.
std::vector<std::vector<std::string>> help_options(const std::string& command);

}  // namespace vgaintro::testing
