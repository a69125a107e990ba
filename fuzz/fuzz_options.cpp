// The command line's parse stage: the input is split at NUL bytes into arguments and parsed by
// the commands exactly as the program defines them; the chosen command never runs.
#include <cstdint>
#include <string>
#include <vector>

#include "app/command_line.hpp"
#include "app/commands.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vgaintro::app;
  std::vector<std::string> args{"vgaintro"};
  std::string current;
  for (std::size_t i = 0; i < size && args.size() < 32; ++i) {
    if (data[i] == 0) {
      args.push_back(current);
      current.clear();
    } else {
      current.push_back(static_cast<char>(data[i]));
    }
  }
  args.push_back(current);
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());

  // The values are taken by the commands' own checks (key lists, numbers, choices); no
  // command runs and nothing is written.
  const CommandLine line = vgaintro_command_line();
  const ParseOutcome outcome = line.parse(static_cast<int>(argv.size()), argv.data());
  // A refused command line chooses no command; an accepted one says nothing on stderr.
  if (outcome.command != nullptr && (outcome.status != 0 || !outcome.message.empty())) {
    __builtin_trap();
  }
  return 0;
}
