#include "command_help.hpp"

#include <regex>
#include <sstream>

#include "process_runner.hpp"

namespace vgaintro::testing {

namespace {

// The lines of `help` after the line `heading`, up to the first line that is neither an entry
// nor its continuation (a blank line).
std::vector<std::string> section_lines(const std::string& help, const std::string& heading) {
  std::vector<std::string> lines;
  const std::size_t at = help.find("\n" + heading + "\n");
  if (at == std::string::npos) return lines;
  std::istringstream in(help.substr(at + heading.size() + 2));
  std::string line;
  while (std::getline(in, line) && !line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

std::vector<std::string> command_names() {
  std::vector<std::string> names;
  static const std::regex entry("^  ([a-z]+) .*");
  std::smatch m;
  for (const std::string& line : section_lines(run_vgaintro({"--help"}).out, "Commands:")) {
    if (std::regex_match(line, m, entry)) names.push_back(m[1].str());
  }
  return names;
}

std::vector<std::vector<std::string>> help_options(const std::string& command) {
  std::vector<std::string> arguments;
  if (!command.empty()) arguments.push_back(command);
  arguments.emplace_back("--help");
  std::vector<std::vector<std::string>> options;
  // "  -o, --output FILE   help", "  --watch   help", "  --allow-out-of-limits" (help below).
  static const std::regex entry(
      "^  (-[a-z0-9]|--[a-z0-9][a-z0-9-]*)(, (--[a-z0-9][a-z0-9-]*))?( .*)?");
  std::smatch m;
  for (const std::string& line : section_lines(run_vgaintro(arguments).out, "Options:")) {
    if (!std::regex_match(line, m, entry)) continue;
    std::vector<std::string> names = {m[1].str()};
    if (m[3].matched) names.push_back(m[3].str());
    options.push_back(names);
  }
  return options;
}

}  // namespace vgaintro::testing
