// The manual page vgaintro(1) is kept with the program: each command's synopsis names every
// option the command's help lists and none it lacks, every name of an option (short and long)
// is in the page, and no option the page names is one the program lacks.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "command_help.hpp"
#include "shell_commands.hpp"

namespace vgaintro::app {
namespace {

// The page's source with the escapes that hide an option's text undone: "\-" is a minus, "\f?"
// changes the font and "\&" is a zero-width guard.
std::string manual_text() {
  const std::string source = testing::file_contents(VGAINTRO_SOURCE_DIR "/doc/vgaintro.1");
  std::string text = std::regex_replace(source, std::regex(R"(\\-)"), "-");
  text = std::regex_replace(text, std::regex(R"(\\f[BIRP])"), "");
  return std::regex_replace(text, std::regex(R"(\\&)"), "");
}

// The option names ("-o", "--output") in `text`, each a word of its own.
std::set<std::string> option_words(const std::string& text) {
  static const std::regex word(R"((^|[\s,"=(\[|])(-[a-z]|--[a-z0-9][a-z0-9-]*)\b)");
  std::set<std::string> out;
  for (std::sregex_iterator i(text.begin(), text.end(), word), end; i != end; ++i) {
    out.insert((*i)[2].str());
  }
  return out;
}

// Each synopsis entry's text (from ".B vgaintro" to the ".br" after it), by the command it
// shows ("" for the program's own options); a command shown in several forms gets them all.
std::map<std::string, std::string> synopsis_by_command(const std::string& page) {
  std::map<std::string, std::string> out;
  const std::size_t start = page.find(".SH SYNOPSIS\n");
  const std::size_t end = page.find("\n.SH ", start + 1);
  if (start == std::string::npos || end == std::string::npos) return out;
  std::istringstream lines(page.substr(start, end - start));
  static const std::regex opening(R"(^\.B vgaintro( ([a-z]+))?\b.*)");
  std::string line;
  std::string command;
  std::smatch m;
  while (std::getline(lines, line)) {
    if (std::regex_match(line, m, opening)) command = m[2].str();
    out[command] += line + "\n";
  }
  return out;
}

// An option by its last name (the long one when it has both).
using NameToOption = std::map<std::string, std::string>;

NameToOption options_of(const std::vector<std::vector<std::string>>& help) {
  NameToOption out;
  for (const auto& names : help) {
    for (const std::string& n : names) out[n] = names.back();
  }
  return out;
}

TEST(ManualOptions, EachCommandsSynopsisNamesTheOptionsItsHelpListsAndNoOther) {
  const std::string page = manual_text();
  ASSERT_FALSE(page.empty());
  const auto synopsis = synopsis_by_command(page);
  std::vector<std::string> commands = testing::command_names();
  ASSERT_GE(commands.size(), 10u);
  commands.emplace_back("");  // vgaintro --help | --version
  for (const std::string& command : commands) {
    const std::string shown = command.empty() ? "vgaintro" : "vgaintro " + command;
    const NameToOption options = options_of(testing::help_options(command));
    std::set<std::string> listed;
    for (const auto& [name, option] : options) listed.insert(option);
    // A command's own --help is shown once, as the program's.
    if (!command.empty()) listed.erase("--help");
    const auto entry = synopsis.find(command);
    ASSERT_NE(entry, synopsis.end()) << shown << " has no synopsis";
    std::set<std::string> named;
    for (const std::string& word : option_words(entry->second)) {
      const auto option = options.find(word);
      EXPECT_NE(option, options.end())
          << "the synopsis of " << shown << " names " << word << ", which its help does not list";
      if (option != options.end()) named.insert(option->second);
    }
    EXPECT_EQ(named, listed) << "the synopsis of " << shown;
  }
}

TEST(ManualOptions, ThePageNamesEveryNameOfEveryOptionAndNoOptionTheProgramLacks) {
  const std::string page = manual_text();
  const std::set<std::string> in_page = option_words(page);
  std::vector<std::string> commands = testing::command_names();
  commands.emplace_back("");
  std::set<std::string> program;
  for (const std::string& command : commands) {
    for (const auto& names : testing::help_options(command)) {
      for (const std::string& n : names) {
        program.insert(n);
        EXPECT_TRUE(in_page.contains(n)) << "vgaintro(1) never names " << n << " (of "
                                         << (command.empty() ? "vgaintro" : command) << ")";
      }
    }
  }
  for (const std::string& word : in_page) {
    EXPECT_TRUE(program.contains(word)) << "vgaintro(1) names " << word << ", which no command has";
  }
}

}  // namespace
}  // namespace vgaintro::app
