// The bash completion offers each command's options exactly as the command's help lists them:
// an option added to a command (or taken away) shows when the completion is not kept with it.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "process_runner.hpp"

namespace vgaintro::app {
namespace {

std::string completion_script() {
  std::ifstream in(VGAINTRO_SOURCE_DIR "/doc/vgaintro.bash-completion", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The option names ("-o", "--output") in `text`, each a word of its own.
std::set<std::string> option_words(const std::string& text) {
  static const std::regex word("(^|[\\s,\"=])(--?[a-z0-9][a-z0-9-]*)");
  std::set<std::string> out;
  for (std::sregex_iterator i(text.begin(), text.end(), word), end; i != end; ++i) {
    out.insert((*i)[2].str());
  }
  return out;
}

// The commands the program's help lists, each on a line of its own under "Commands:".
std::vector<std::string> command_names() {
  const std::string help = testing::run_vgaintro({"--help"}).out;
  std::vector<std::string> names;
  std::istringstream lines(help.substr(help.find("Commands:")));
  std::string line;
  static const std::regex entry("^  ([a-z]+) .*");
  std::smatch m;
  while (std::getline(lines, line)) {
    if (std::regex_match(line, m, entry)) names.push_back(m[1].str());
  }
  return names;
}

// The options a command's help lists, "-h" left out (the completion offers --help).
std::set<std::string> help_options(const std::string& command) {
  const std::string help = testing::run_vgaintro({command, "--help"}).out;
  std::set<std::string> out;
  std::istringstream lines(help.substr(help.find("Options:")));
  std::string line;
  static const std::regex entry("^  (-[a-z0-9-]+(, --[a-z0-9-]+)?).*");
  std::smatch m;
  while (std::getline(lines, line)) {
    if (!std::regex_match(line, m, entry)) continue;
    const std::string names = m[1].str();
    for (const std::string& n : option_words(names)) out.insert(n);
  }
  out.erase("-h");
  return out;
}

// The options the completion offers for `command`: its case, up to the ";;" that ends it.
std::set<std::string> completion_options(const std::string& script, const std::string& command) {
  const std::string opening = "\n    " + command + ")";
  const std::size_t at = script.find(opening);
  if (at == std::string::npos) return {};
  const std::size_t end = script.find(";;", at);
  return option_words(script.substr(at + opening.size(), end - at - opening.size()));
}

TEST(CompletionOptions, EachCommandIsOfferedTheOptionsItsHelpLists) {
  const std::string script = completion_script();
  ASSERT_FALSE(script.empty());
  const std::vector<std::string> commands = command_names();
  ASSERT_GE(commands.size(), 10u);
  for (const std::string& command : commands) {
    EXPECT_EQ(completion_options(script, command), help_options(command)) << command;
  }
}

}  // namespace
}  // namespace vgaintro::app
