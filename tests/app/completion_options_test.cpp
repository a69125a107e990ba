// The bash completion offers each command's options exactly as the command's help lists them:
// an option added to a command (or taken away) shows when the completion is not kept with it.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "command_help.hpp"
#include "shell_commands.hpp"

namespace vgaintro::app {
namespace {

std::string completion_script() {
  return testing::file_contents(VGAINTRO_SOURCE_DIR "/doc/vgaintro.bash-completion");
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

// The options a command's help lists, "-h" left out (the completion offers --help).
std::set<std::string> help_option_names(const std::string& command) {
  std::set<std::string> out;
  for (const auto& names : testing::help_options(command)) out.insert(names.begin(), names.end());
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
  const std::vector<std::string> commands = testing::command_names();
  ASSERT_GE(commands.size(), 10u);
  for (const std::string& command : commands) {
    EXPECT_EQ(completion_options(script, command), help_option_names(command)) << command;
  }
}

}  // namespace
}  // namespace vgaintro::app
