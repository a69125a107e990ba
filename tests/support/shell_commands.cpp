/*
 * Runs programs through the shell and brings back what they wrote, by way of two files in a
 * scratch directory or straight from a pipe. The other helpers look up a program and read or split
 * text without starting anything.
 */
#include "shell_commands.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string_view>

namespace vgaintro::testing {

CommandResult run_command(const std::string& command, const std::filesystem::path& scratch) {
  const std::string redirected =
      command + " >" + (scratch / "out").string() + " 2>" + (scratch / "err").string();
  const int raw = std::system(redirected.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, file_contents(scratch / "out"),
          file_contents(scratch / "err")};
}

std::string command_output(const std::string& command) {
  std::string out;
  // pclose, as the deleter, runs after the last read and waits for the command; it is not called
  // for a null pipe.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return out;
  char buffer[65536];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0) out.append(buffer, n);
  return out;
}

bool have_program(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path != nullptr ? path : "";
  while (true) {
    const std::size_t colon = rest.find(':');
    // An empty entry stands for the current directory: "/bin::/usr/bin" also tries ./program, and
    // so does an unset PATH.
    const std::string_view folder = rest.substr(0, colon);
    const std::filesystem::path file =
        std::filesystem::path(folder.empty() ? "." : folder) / program;
    // Directories can pass the X_OK test as well, so they are ruled out separately.
    if (::access(file.c_str(), X_OK) == 0 && !std::filesystem::is_directory(file)) return true;
    if (colon == std::string_view::npos) return false;
    rest.remove_prefix(colon + 1);
  }
}

std::string file_contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace vgaintro::testing
