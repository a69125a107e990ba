/*
 * Shell-based helpers that collect a command's output, either through two files in a scratch
 * directory or through a pipe, and report failure as a status or an empty string.
 */
#include "shell_commands.hpp"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

namespace vgaintro::testing {

CommandResult run_command(const std::string& command, const std::filesystem::path& scratch) {
  // The redirections bind to the last command of a list: in `a; b` only the output of `b` is
  // caught.
  const std::string redirected =
      command + " >" + (scratch / "out").string() + " 2>" + (scratch / "err").string();
  const int raw = std::system(redirected.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, file_contents(scratch / "out"),
          file_contents(scratch / "err")};
}

std::string command_output(const std::string& command) {
  std::string out;
  // pclose runs on each return after a successful popen and also waits for the command to end.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return out;
  char buffer[65536];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0) out.append(buffer, n);
  return out;
}

bool have_program(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

std::string file_contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace vgaintro::testing
