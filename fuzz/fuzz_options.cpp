// The command line's parse stage: the input is split at NUL bytes into arguments and parsed by
// the commands exactly as the program defines them; the commands themselves never run.
#include <cstdint>
#include <string>
#include <vector>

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
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());

  // The values are taken by the commands' own checks (key lists, numbers, choices); no
  // command runs and nothing is written.
  const CommandLine line = vgaintro_command_line();
  (void)line.parse(static_cast<int>(argv.size()), argv.data());
  return 0;
}
