// What the commands and their options are; the help texts are written in command_help.cpp and
// the arguments parsed in command_line_parser.cpp.
#include "app/command_line.hpp"

#include "io/decimal_number.hpp"

namespace vgaintro::app {

// Splits `names` at its commas and skips empty pieces: "-o,--output" gives {"-o", "--output"}, and
// an empty `names` gives an empty list.
std::vector<std::string> OptionSpec::name_list() const {
  std::vector<std::string> out;
  std::string current;
  // The added comma closes the last name, which would otherwise stay in `current` and be lost.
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

std::string OptionSpec::display_name() const {
  std::string longest;
  for (const std::string& name : name_list()) {
    // The strict comparison keeps the first of equally long names; with no names at all the result
    // is empty.
    if (name.size() > longest.size()) longest = name;
  }
  return longest;
}

void Command::add_example(const std::string& command_line, const std::string& what) {
  spec_->examples.emplace_back(command_line, what);
}

void Command::add_note(const std::string& text) { spec_->notes.push_back(text); }

// parse() checks this rule only when this option was given, so it works in one direction: `other`
// alone is accepted.
Option& Option::needs(const Option& other) {
  spec_->needs.push_back(other.spec_);
  return *this;
}

// One call covers both orders on the command line, since parse() only asks whether both options
// were given.
Option& Option::excludes(const Option& other) {
  spec_->excludes.push_back(other.spec_);
  return *this;
}

// Without this, parse() refuses a second value ("is given 2 times; give it once"); with it, `take`
// gets the values in turn until one is refused.
Option& Option::repeatable() {
  spec_->repeatable = true;
  return *this;
}

namespace {

Option add_spec(Command& command, OptionSpec spec) {
  auto& options = command.spec().options;
  // Each spec has its own heap object, so its address stays the same when the vector grows. The
  // returned Option, the `needs` and `excludes` lists and the map in parse() all hold that
  // address.
  options.push_back(std::make_unique<OptionSpec>(std::move(spec)));
  return Option(*options.back());
}

// A positional argument naming a file: an empty one is refused, any other handed to `keep`.
Option add_file_argument(Command& command, const std::string& placeholder, const std::string& help,
                         bool many, Argument use, std::function<void(const std::string&)> keep) {
  OptionSpec spec;
  spec.names = placeholder;
  spec.placeholder = placeholder;
  spec.help = help;
  spec.positional = true;
  spec.many = many;
  // parse() does not test `required`, so an action must check for itself that its argument was
  // given, as run_extract does.
  spec.required = use == Argument::required;
  spec.take = [keep = std::move(keep), placeholder, use](const std::string& value) -> std::string {
    if (value.empty() && use == Argument::required) return "is empty (''); give its name";
    // An empty optional argument is refused too, not treated as left out; `keep` therefore never
    // sees an empty string.
    if (value.empty()) return "is empty (''); give a file name, or leave " + placeholder + " out";
    keep(value);
    return {};
  };
  return add_spec(command, std::move(spec));
}

}  // namespace

Option add_flag(Command& command, const std::string& names, bool& target, const std::string& help) {
  OptionSpec spec;
  spec.names = names;
  spec.help = help;
  // A non-null `flag` is what makes parse() treat the spec as a flag; `take` stays unset and is
  // not called.
  spec.flag = &target;
  return add_spec(command, std::move(spec));
}

// Text, number and choice options all end up here and differ only in `take`. An option given
// without a value reaches `take` as "", so each check must deal with that.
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
  // `target` is captured by reference and written during parse(), long after this call has
  // returned, so the variable must outlive the command line's use. The placeholder is captured as
  // a copy.
  return add_checked_option(command, names, placeholder, help,
                            [&target, placeholder](const std::string& value) -> std::string {
                              // parse() puts the command and the option's longest name in front,
                              // e.g. "extract: --output needs a DIR, not ''".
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
                              // On a fault `target` keeps what it had, and the number reader's own
                              // words become the message.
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
    // The separator goes before each choice but the first: three choices give "a, b or c", two
    // give "a or b". The placeholder for the same two is "a|b".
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
        // Aliases are tried after the choices, so a name in both lists counts as the choice.
        // `target` gets the choice an alias stands for, which is not checked against `choices`.
        for (const auto& [alias, choice] : aliases) {
          if (value == alias) {
            target = choice;
            return {};
          }
        }
        return "takes " + listed + ", not '" + value + "'";
      });
}

Option add_argument(Command& command, const std::string& placeholder,
                    std::optional<std::string>& target, const std::string& help, Argument use) {
  return add_file_argument(command, placeholder, help, false, use,
                           [&target](const std::string& value) { target = value; });
}

Option add_arguments(Command& command, const std::string& placeholder,
                     std::vector<std::string>& target, const std::string& help, Argument use) {
  return add_file_argument(command, placeholder, help, true, use,
                           [&target](const std::string& value) { target.push_back(value); });
}

CommandLine::CommandLine(std::string program, std::string summary, std::string version)
    : program_(std::move(program)), summary_(std::move(summary)), version_(std::move(version)) {}

Command CommandLine::add_command(const std::string& name, const std::string& summary,
                                 std::function<int()> action) {
  // The CommandSpec is on the heap so that the returned Command stays valid while more commands
  // are added. The order of `commands_` matters: parse() matches its parsers to them by index.
  commands_.push_back(std::make_unique<CommandSpec>());
  CommandSpec& spec = *commands_.back();
  spec.name = name;
  spec.summary = summary;
  spec.action = std::move(action);
  return Command(spec);
}

std::string CommandLine::command_names() const {
  std::string names;
  for (std::size_t i = 0; i < commands_.size(); ++i) {
    // With three names, the second follows ", " and the third " or "; a single name stands alone.
    if (i > 0) names += i + 1 == commands_.size() ? " or " : ", ";
    names += commands_[i]->name;
  }
  return names;
}

}  // namespace vgaintro::app
