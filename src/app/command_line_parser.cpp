// The one translation unit that uses the option parser library (CLI11), so that it is compiled
// once. The library only splits the arguments into commands, options and values; every value is
// taken by the commands' own checks and every mistake is said in vgaintro's words.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <deque>
#include <map>

#include "app/command_line.hpp"
#include "app/exit_status.hpp"
#include "io/stream_output.hpp"

namespace vgaintro::app {

namespace {

std::string quoted(const std::string& s) { return "'" + s + "'"; }

ParseOutcome usage_error(const std::string& message) {
  ParseOutcome outcome;
  outcome.status = kExitBadInput;
  outcome.message = "vgaintro: " + message + "\n";
  return outcome;
}

}  // namespace

int CommandLine::run(int argc, const char* const* argv) const {
  const ParseOutcome outcome = parse(argc, argv);
  if (!outcome.output.empty()) io::write_stream(stdout, "standard output", outcome.output);
  if (!outcome.message.empty()) std::fputs(outcome.message.c_str(), stderr);
  return outcome.command != nullptr ? outcome.command->action() : outcome.status;
}

ParseOutcome CommandLine::parse(int argc, const char* const* argv) const {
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
              if (option->many || (option->repeatable && !values.empty())) {
                for (const std::string& value : values) {
                  const std::string wrong = option->take(value);
                  if (!wrong.empty()) {
                    fault = who + " " + wrong;
                    break;
                  }
                }
              } else if (values.size() > 1) {
                fault = who + " is given " + std::to_string(values.size()) + " times; give it once";
              } else {
                const std::string wrong = option->take(values.empty() ? "" : values.front());
                if (!wrong.empty()) fault = who + " " + wrong;
              }
              return true;
            });
        // An option's value is the next argument unless that is an option itself, so that
        // "--trace --headless" reads as a missing FILE rather than a file named "--headless".
        if (option->many) {
          // Every positional value is this argument's (CLI11 stops at the first otherwise).
          made_option->expected(1, CLI::detail::expected_max_vector_size)->allow_extra_args(true);
        } else {
          made_option->expected(option->positional ? 1 : 0, 1);
        }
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
  ParseOutcome outcome;
  if (version && command == nullptr) {
    outcome.output = program_ + " " + version_ + "\n";
    return outcome;
  }
  if (root_help || (command != nullptr && command_help[chosen])) {
    outcome.output = help(root_help ? nullptr : command);
    return outcome;
  }
  for (const std::string& extra : root.remaining()) {
    if (extra == "--") continue;
    if (!extra.empty() && extra[0] == '-') {
      return usage_error("unknown option " + quoted(extra) +
                         (command != nullptr
                              ? " before the command; options follow the command's name"
                              : "; options follow a command: " + program_ + " COMMAND " + extra +
                                    " (commands: " + command_names() + ")"));
    }
    return usage_error("unknown command " + quoted(extra) + "; the commands are " +
                       command_names() + " (" + program_ + " --help)");
  }
  if (command == nullptr) {
    outcome = usage_error("no command given; say what to do, e.g. '" + program_ + " play'");
    outcome.message += usage();
    return outcome;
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
  outcome.command = command;
  return outcome;
}

}  // namespace vgaintro::app
