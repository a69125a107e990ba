// Small helpers for tests that drive programs outside the test process.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vgaintro::testing {

struct CommandResult {
  int status = -1;  // the exit status; -1 when a signal ended the command
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs `command` through the shell with standard output and standard error captured in files
// `out` and `err` of the directory `scratch`.
CommandResult run_command(const std::string& command, const std::filesystem::path& scratch);

// What `command` (run by the shell) writes to standard output; empty when it cannot start.
std::string command_output(const std::string& command);

// True when the shell finds `program` on the PATH.
bool have_program(const std::string& program);

// The whole contents of a file; empty when it cannot be read.
std::string file_contents(const std::filesystem::path& path);

// The lines of `text` without their line ends; a last line without one counts too.
std::vector<std::string> lines_of(const std::string& text);

}  // namespace vgaintro::testing
