// The vgaintro command line: commands, their options, help texts and the messages for every
// mistake, all in one voice. The option parser library is used only inside
// command_line_parser.cpp, so it is compiled once; commands describe their options through the
// add_* functions below and never include the library.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vgaintro::app {

// Takes a value given on the command line: returns an empty string when it is taken, or what is
// wrong with it, a phrase that follows the option's name ("is empty; give a FILE").
using ValueCheck = std::function<std::string(const std::string& value)>;

struct OptionSpec {
  std::string names;        // "-o,--output"; for the positional argument its placeholder
  std::string placeholder;  // what the value is (FILE, N, LIST); empty for a flag
  std::string help;
  bool positional = false;
  bool many = false;        // a positional argument that takes any number of values
  bool required = false;    // a positional argument the command cannot do without
  bool repeatable = false;  // an option that may be given again, one value each time
  bool* flag = nullptr;     // a flag's target
  ValueCheck take;          // an option's value
  std::vector<const OptionSpec*> needs;
  std::vector<const OptionSpec*> excludes;
  // The names one by one: {"-o", "--output"}.
  [[nodiscard]] std::vector<std::string> name_list() const;
  // The longest name, for messages: "--max-retraces".
  [[nodiscard]] std::string display_name() const;
};

struct CommandSpec {
  std::string name;
  std::string summary;
  std::vector<std::unique_ptr<OptionSpec>> options;
  std::vector<std::pair<std::string, std::string>> examples;  // command line, what it does
  std::vector<std::string> notes;
  std::function<int()> action;
};

// A command being defined (play, demo, inspect, ...).
class Command {
 public:
  explicit Command(CommandSpec& spec) : spec_(&spec) {}
  // An example for the help text: the command line and what it does.
  void add_example(const std::string& command_line, const std::string& what);
  // A paragraph after the options in the help text.
  void add_note(const std::string& text);
  [[nodiscard]] CommandSpec& spec() const { return *spec_; }

 private:
  CommandSpec* spec_;
};

// An option of a command, for the rules between options.
class Option {
 public:
  explicit Option(OptionSpec& spec) : spec_(&spec) {}
  // This option may be given only together with `other` (e.g. --keys with --headless).
  Option& needs(const Option& other);
  // This option may not be given together with `other`.
  Option& excludes(const Option& other);
  // This option may be given again and again, one value each time, each taken in turn.
  Option& repeatable();

 private:
  OptionSpec* spec_;
};

// An option that takes no value.
Option add_flag(Command& command, const std::string& names, bool& target, const std::string& help);

// An option whose value must not be empty; `placeholder` names what it is (FILE, DIR). `target`
// stays empty when the option is not given.
Option add_text_option(Command& command, const std::string& names, const std::string& placeholder,
                       std::optional<std::string>& target, const std::string& help);

// An option with a whole number in min..max, read by the one rule for numbers (decimal digits
// only: no sign, no spaces, nothing else); the help text shows the range, and a value outside
// it is refused with the range.
Option add_number_option(Command& command, const std::string& names,
                         std::optional<std::uint64_t>& target, std::uint64_t min, std::uint64_t max,
                         const std::string& help);

// An option that takes one of `choices`; each alias (an older name) stands for a choice.
Option add_choice_option(Command& command, const std::string& names, std::string& target,
                         const std::vector<std::string>& choices, const std::string& help,
                         const std::vector<std::pair<std::string, std::string>>& aliases = {});

// An option whose value `take` reads itself.
Option add_checked_option(Command& command, const std::string& names,
                          const std::string& placeholder, const std::string& help, ValueCheck take);

// Whether a command can do without its positional argument (play and inspect then take the
// built-in demo) or refuses to run without it (build PROJECT, new DIR, scan PATH...).
enum class Argument { optional, required };

// The command's one positional argument (e.g. IMAGE); an empty value is refused.
Option add_argument(Command& command, const std::string& placeholder,
                    std::optional<std::string>& target, const std::string& help,
                    Argument use = Argument::optional);

// The command's positional arguments, any number of them (e.g. IMAGE...); each is appended to
// `target`, and an empty one is refused.
Option add_arguments(Command& command, const std::string& placeholder,
                     std::vector<std::string>& target, const std::string& help,
                     Argument use = Argument::optional);

// What parsing the arguments decided.
struct ParseOutcome {
  const CommandSpec* command = nullptr;  // the command to run; nullptr: end with `status`
  int status = 0;
  std::string output;   // for standard output: the help or the version
  std::string message;  // for standard error: what is wrong, in one line (and a usage)
};

class CommandLine {
 public:
  CommandLine(std::string program, std::string summary, std::string version);

  // `action` runs when the command is chosen and returns the exit status.
  Command add_command(const std::string& name, const std::string& summary,
                      std::function<int()> action);
  // A paragraph at the end of the program's own help (the exit statuses).
  void set_footer(const std::string& text) { footer_ = text; }

  // Parses the arguments, then runs the chosen command, or writes the help, the version, or one
  // line on standard error for a mistake (status 2). Returns the exit status. Throws
  // io::WriteError when the help or the version cannot be written.
  int run(int argc, const char* const* argv) const;

  // The parse alone: the options' values are taken (into the commands' variables), nothing is
  // written and no command runs.
  [[nodiscard]] ParseOutcome parse(int argc, const char* const* argv) const;

  // The help text of a command (nullptr: the program's own), wrapped to 80 columns.
  [[nodiscard]] std::string help(const CommandSpec* command) const;
  // The short usage for a command line without a command.
  [[nodiscard]] std::string usage() const;
  // "play, demo or inspect".
  [[nodiscard]] std::string command_names() const;

 private:
  std::string program_;
  std::string summary_;
  std::string version_;
  std::string footer_;
  std::vector<std::unique_ptr<CommandSpec>> commands_;
};

}  // namespace vgaintro::app
