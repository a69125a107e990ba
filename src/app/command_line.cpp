// The one translation unit that uses the option parser library (CLI11). It only splits the
// arguments into commands, options and values; every value is taken by the commands' own
// checks, every mistake is said in vgaintro's words, and the help texts are written here.
#include "app/command_line.hpp"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <deque>
#include <map>
#include <sstream>

#include "app/exit_status.hpp"
#include "io/decimal_number.hpp"
#include "io/stream_output.hpp"

namespace vgaintro::app {

namespace {

constexpr std::size_t kColumns = 80;
constexpr std::size_t kOptionColumn = 24;

std::vector<std::string> split_names(const std::string& names) {
  std::vector<std::string> out;
  std::string current;
  for (const char c : names + ",") {
    if (c == ',') {
      if (!current.empty()) out.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  return out;
}

// `text` wrapped to kColumns, every line after the first indented by `indent`; the first line
// starts at column `first_column`. Explicit line breaks in `text` are kept.
std::string wrap(const std::string& text, std::size_t indent, std::size_t first_column = 0) {
  std::string out;
  std::size_t column = first_column;
  std::istringstream paragraphs(text);
  std::string paragraph;
  bool first_paragraph = true;
  while (std::getline(paragraphs, paragraph)) {
    if (!first_paragraph) {
      out += "\n" + std::string(indent, ' ');
      column = indent;
    }
    first_paragraph = false;
    std::istringstream words(paragraph);
    std::string word;
    bool line_start = true;
    while (words >> word) {
      if (!line_start && column + 1 + word.size() > kColumns) {
        out += "\n" + std::string(indent, ' ');
        column = indent;
        line_start = true;
      }
      if (!line_start) {
        out += ' ';
        ++column;
      }
      out += word;
      column += word.size();
      line_start = false;
    }
  }
  return out;
}

std::string option_label(const OptionSpec& option) {
  if (option.positional) return option.names;
  std::string label;
  for (const std::string& name : split_names(option.names)) {
    if (!label.empty()) label += ", ";
    label += name;
  }
  if (!option.placeholder.empty()) label += " " + option.placeholder;
  return label;
}

std::string option_entry(const std::string& label, const std::string& help) {
  std::string out = "  " + label;
  if (out.size() + 2 > kOptionColumn) {
    out += "\n" + std::string(kOptionColumn, ' ');
  } else {
    out += std::string(kOptionColumn - out.size(), ' ');
  }
  return out + wrap(help, kOptionColumn, kOptionColumn) + "\n";
}

std::string quoted(const std::string& s) { return "'" + s + "'"; }

std::string command_names(const std::vector<std::unique_ptr<CommandSpec>>& commands) {
  std::string names;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    if (i > 0) names += i + 1 == commands.size() ? " or " : ", ";
    names += commands[i]->name;
  }
  return names;
}

int usage_error(const std::string& message) {
  std::fprintf(stderr, "vgaintro: %s\n", message.c_str());
  return kExitBadInput;
}

}  // namespace

std::string OptionSpec::display_name() const {
  std::string longest;
  for (const std::string& name : split_names(names)) {
    if (name.size() > longest.size()) longest = name;
  }
  return longest;
}

void Command::add_example(const std::string& command_line, const std::string& what) {
  spec_->examples.emplace_back(command_line, what);
}

void Command::add_note(const std::string& text) { spec_->notes.push_back(text); }

Option& Option::needs(const Option& other) {
  spec_->needs.push_back(other.spec_);
  return *this;
}

Option& Option::excludes(const Option& other) {
  spec_->excludes.push_back(other.spec_);
  return *this;
}

namespace {

Option add_spec(Command& command, OptionSpec spec) {
  auto& options = command.spec().options;
  options.push_back(std::make_unique<OptionSpec>(std::move(spec)));
  return Option(*options.back());
}

}  // namespace

Option add_flag(Command& command, const std::string& names, bool& target, const std::string& help) {
  OptionSpec spec;
  spec.names = names;
  spec.help = help;
  spec.flag = &target;
  return add_spec(command, std::move(spec));
}

Option add_checked_option(Command& command, const std::string& names,
                          const std::string& placeholder, const std::string& help,
                          ValueCheck take) {
  OptionSpec spec;
  spec.names = names;
  spec.placeholder = placeholder;
  spec.help = help;
  spec.take = std::move(take);
  return add_spec(command, std::move(spec));
}

Option add_text_option(Command& command, const std::string& names, const std::string& placeholder,
                       std::optional<std::string>& target, const std::string& help) {
  return add_checked_option(command, names, placeholder, help,
                            [&target, placeholder](const std::string& value) -> std::string {
                              if (value.empty()) return "needs a " + placeholder + ", not ''";
                              target = value;
                              return {};
                            });
}

Option add_number_option(Command& command, const std::string& names,
                         std::optional<std::uint64_t>& target, std::uint64_t min, std::uint64_t max,
                         const std::string& help) {
  return add_checked_option(command, names, "N", help + " (" + io::range_text(min, max) + ")",
                            [&target, min, max](const std::string& value) -> std::string {
                              const io::BoundedNumber n =
                                  io::parse_bounded_decimal(value, min, max);
                              if (!n.value) return n.fault;
                              target = n.value;
                              return {};
                            });
}

Option add_choice_option(Command& command, const std::string& names, std::string& target,
                         const std::vector<std::string>& choices, const std::string& help,
                         const std::vector<std::pair<std::string, std::string>>& aliases) {
  std::string placeholder;
  std::string listed;
  for (std::size_t i = 0; i < choices.size(); ++i) {
    placeholder += (i > 0 ? "|" : "") + choices[i];
    if (i > 0) listed += i + 1 == choices.size() ? " or " : ", ";
    listed += choices[i];
  }
  return add_checked_option(
      command, names, placeholder, help,
      [&target, choices, aliases, listed](const std::string& value) -> std::string {
        for (const std::string& choice : choices) {
          if (value == choice) {
            target = choice;
            return {};
          }
        }
        for (const auto& [alias, choice] : aliases) {
          if (value == alias) {
            target = choice;
            return {};
          }
        }
        return "takes " + listed + ", not " + quoted(value);
      });
}

Option add_argument(Command& command, const std::string& placeholder,
                    std::optional<std::string>& target, const std::string& help) {
  OptionSpec spec;
  spec.names = placeholder;
  spec.placeholder = placeholder;
  spec.help = help;
  spec.positional = true;
  spec.take = [&target, placeholder](const std::string& value) -> std::string {
    if (value.empty()) return "is empty (''); give a file name, or leave " + placeholder + " out";
    target = value;
    return {};
  };
  return add_spec(command, std::move(spec));
}

CommandLine::CommandLine(std::string program, std::string summary, std::string version)
    : program_(std::move(program)), summary_(std::move(summary)), version_(std::move(version)) {}

Command CommandLine::add_command(const std::string& name, const std::string& summary,
                                 std::function<int()> action) {
  commands_.push_back(std::make_unique<CommandSpec>());
  CommandSpec& spec = *commands_.back();
  spec.name = name;
  spec.summary = summary;
  spec.action = std::move(action);
  return Command(spec);
}

std::string CommandLine::usage() const {
  return "usage: " + program_ + " COMMAND [OPTIONS]\n       " + program_ +
         " --help | --version\n       (COMMAND: " + command_names(commands_) + ")\n";
}

std::string CommandLine::help(const CommandSpec* command) const {
  std::string out;
  if (command == nullptr) {
    out += usage() + "\n" + wrap(summary_, 0) + "\n\nCommands:\n";
    for (const auto& c : commands_) out += option_entry(c->name, c->summary);
    out += "\nOptions:\n";
    out += option_entry("-h, --help", "show this help and end");
    out += option_entry("--version", "show the version and end");
    if (!footer_.empty()) out += "\n" + wrap(footer_, 0) + "\n";
    out += "\nRun '" + program_ + " COMMAND --help' for the options of a command.\n";
    return out;
  }
  std::string synopsis = "usage: " + program_ + " " + command->name;
  const OptionSpec* argument = nullptr;
  for (const auto& o : command->options) {
    if (o->positional) argument = o.get();
  }
  if (argument != nullptr) synopsis += " [" + argument->names + "]";
  synopsis += " [OPTIONS]";
  out += synopsis + "\n\n" + wrap(command->summary, 0) + "\n";
  if (argument != nullptr) {
    out += "\nArgument:\n" + option_entry(argument->names, argument->help);
  }
  out += "\nOptions:\n";
  for (const auto& o : command->options) {
    if (!o->positional) out += option_entry(option_label(*o), o->help);
  }
  out += option_entry("-h, --help", "show this help and end");
  for (const std::string& note : command->notes) out += "\n" + wrap(note, 0) + "\n";
  if (!command->examples.empty()) {
    out += "\nExamples:\n";
    for (const auto& [line, what] : command->examples) {
      out += "  " + line + "\n      " + wrap(what, 6, 6) + "\n";
    }
  }
  return out;
}

int CommandLine::run(int argc, const char* const* argv) {
  CLI::App root{summary_, program_};
  root.set_help_flag();
  root.allow_extras();
  bool root_help = false;
  bool version = false;
  root.add_flag("-h,--help", root_help);
  root.add_flag("--version", version);

  // The first fault found in a value; the parser library only hands the values over.
  std::string fault;
  std::deque<bool> command_help;  // a deque: the flags keep their addresses
  std::vector<CLI::App*> parsers;
  std::map<const OptionSpec*, CLI::Option*> made;
  for (const auto& command : commands_) {
    CLI::App* sub = root.add_subcommand(command->name, command->summary);
    sub->set_help_flag();
    sub->allow_extras();
    command_help.push_back(false);
    sub->add_flag("-h,--help", command_help.back());
    for (const auto& spec : command->options) {
      const OptionSpec* option = spec.get();
      CLI::Option* made_option = nullptr;
      if (option->flag != nullptr) {
        made_option = sub->add_flag(option->names, *option->flag);
      } else {
        made_option = sub->add_option(
            option->names, [option, &fault, name = command->name](const CLI::results_t& values) {
              if (!fault.empty()) return true;
              const std::string who = name + ": " + option->display_name();
              if (values.size() > 1) {
                fault = who + " is given " + std::to_string(values.size()) + " times; give it once";
              } else {
                const std::string wrong = option->take(values.empty() ? "" : values.front());
                if (!wrong.empty()) fault = who + " " + wrong;
              }
              return true;
            });
        // An option's value is the next argument unless that is an option itself, so that
        // "--trace --headless" reads as a missing FILE rather than a file named "--headless".
        made_option->expected(option->positional ? 1 : 0, 1);
        made_option->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
      }
      made[option] = made_option;
    }
    parsers.push_back(sub);
  }

  try {
    root.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Not expected with every option taking zero or one value; said in our words all the same.
    return usage_error("the command line cannot be read (" + std::string(e.get_name()) +
                       "); run '" + program_ + " --help' for usage");
  }

  std::size_t chosen = commands_.size();
  for (std::size_t i = 0; i < parsers.size(); ++i) {
    if (parsers[i]->parsed()) chosen = i;
  }
  const CommandSpec* command = chosen < commands_.size() ? commands_[chosen].get() : nullptr;
  if (version && command == nullptr) {
    io::write_stream(stdout, "standard output", program_ + " " + version_ + "\n");
    return 0;
  }
  if (root_help || (command != nullptr && command_help[chosen])) {
    io::write_stream(stdout, "standard output", help(root_help ? nullptr : command));
    return 0;
  }
  for (const std::string& extra : root.remaining()) {
    if (extra == "--") continue;
    if (!extra.empty() && extra[0] == '-') {
      return usage_error("unknown option " + quoted(extra) +
                         (command != nullptr
                              ? " before the command; options follow the command's name"
                              : "; options follow a command: " + program_ + " COMMAND " + extra +
                                    " (commands: " + command_names(commands_) + ")"));
    }
    return usage_error("unknown command " + quoted(extra) + "; the commands are " +
                       command_names(commands_) + " (" + program_ + " --help)");
  }
  if (command == nullptr) {
    std::fprintf(stderr, "vgaintro: no command given; say what to do, e.g. '%s play'\n%s",
                 program_.c_str(), usage().c_str());
    return kExitBadInput;
  }
  const std::string see = "run '" + program_ + " " + command->name + " --help' for its options";
  for (const std::string& extra : parsers[chosen]->remaining()) {
    if (extra == "--") continue;
    if (extra.size() > 1 && extra[0] == '-') {
      return usage_error(command->name + " has no option " + quoted(extra) + "; " + see);
    }
    return usage_error(command->name + ": unexpected argument " + quoted(extra) + "; " + see);
  }
  if (!fault.empty()) return usage_error(fault);
  for (const auto& spec : command->options) {
    if (made[spec.get()]->count() == 0) continue;
    for (const OptionSpec* other : spec->needs) {
      if (made[other]->count() == 0) {
        return usage_error(command->name + ": " + spec->display_name() + " goes with " +
                           other->display_name() + "; add " + other->display_name() + " or leave " +
                           spec->display_name() + " out");
      }
    }
    for (const OptionSpec* other : spec->excludes) {
      if (made[other]->count() != 0) {
        return usage_error(command->name + ": " + spec->display_name() + " does not go with " +
                           other->display_name() + "; leave one of them out");
      }
    }
  }
  return command->action();
}

}  // namespace vgaintro::app
