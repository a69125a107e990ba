// The help texts of the command line, wrapped to 80 columns.
#include <sstream>

#include "app/command_line.hpp"

namespace vgaintro::app {

namespace {

constexpr std::size_t kColumns = 80;
// Help texts start here. An entry's two leading spaces and a gap of at least two leave 20
// characters for a label on the same line.
constexpr std::size_t kOptionColumn = 24;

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
      // The indent is written at once, so an empty line in the text becomes a line holding just
      // the indent.
      out += "\n" + std::string(indent, ' ');
      column = indent;
    }
    first_paragraph = false;
    std::istringstream words(paragraph);
    std::string word;
    bool line_start = true;
    // Extraction skips runs of whitespace, so spacing inside the text is not kept.
    while (words >> word) {
      // The 1 is the space before the word: from column 74 a word of 5 ends at 80 and stays, one
      // of 6 moves down. The first word of a line is exempt, so an overlong word is written whole.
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
  for (const std::string& name : option.name_list()) {
    if (!label.empty()) label += ", ";
    label += name;
  }
  if (!option.placeholder.empty()) label += " " + option.placeholder;
  return label;
}

std::string option_entry(const std::string& label, const std::string& help) {
  std::string out = "  " + label;
  // '--allow-outside PATH' has 20 characters, so 2 + 20 + 2 is 24 and its help follows on the same
  // line; '--allow-out-of-limits' has 21 and pushes its help to the next.
  if (out.size() + 2 > kOptionColumn) {
    out += "\n" + std::string(kOptionColumn, ' ');
  } else {
    out += std::string(kOptionColumn - out.size(), ' ');
  }
  return out + wrap(help, kOptionColumn, kOptionColumn) + "\n";
}

}  // namespace

std::string CommandLine::usage() const {
  // The command names on lines of their own, wrapped under the first: with every command they
  // pass 80 columns.
  const std::string lead = "       (COMMAND: ";
  // The closing bracket joins the names before wrapping so that it counts towards the width; the
  // length of lead is both the start column and the indent.
  return "usage: " + program_ + " COMMAND [OPTIONS] | --help | --version\n" + lead +
         wrap(command_names() + ")", lead.size(), lead.size()) + "\n";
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
  // The layout has room for one positional argument; the loop keeps the last it meets.
  const OptionSpec* argument = nullptr;
  for (const auto& o : command->options) {
    if (o->positional) argument = o.get();
  }
  if (argument != nullptr) {
    // A required PROJECT shows as 'PROJECT', an optional IMAGE that takes many as '[IMAGE...]'.
    const std::string shown = argument->names + (argument->many ? "..." : "");
    synopsis += argument->required ? " " + shown : " [" + shown + "]";
  }
  synopsis += " [OPTIONS]";
  out += synopsis + "\n\n" + wrap(command->summary, 0) + "\n";
  if (argument != nullptr) {
    out += std::string(argument->many ? "\nArguments:\n" : "\nArgument:\n") +
           option_entry(argument->names + (argument->many ? "..." : ""), argument->help);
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
      // The example's command stays on one line however long it is; only its explanation is
      // wrapped, starting after the 6 spaces already written.
      out += "  " + line + "\n      " + wrap(what, 6, 6) + "\n";
    }
  }
  return out;
}

}  // namespace vgaintro::app
