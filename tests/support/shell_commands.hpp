// Small helpers for tests that drive programs outside the test process.
#pragma once

#include <filesystem>
#include <string>

namespace vgaintro::testing {

// What `command` (run by the shell) writes to standard output; empty when it cannot start.
std::string command_output(const std::string& command);

// True when the shell finds `program` on the PATH.
bool have_program(const std::string& program);

// The whole contents of a file; empty when it cannot be read.
std::string file_contents(const std::filesystem::path& path);

}  // namespace vgaintro::testing
