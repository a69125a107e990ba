// The command line's parse stage: the input is split at NUL bytes into arguments and parsed by
// the commands exactly as the program defines them; the chosen command never runs.
#include <cstdint>
#include <exception>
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

  CommandLine line("vgaintro", "summary", "0");
  add_play_command(line);
  add_demo_command(line);
  add_inspect_command(line);
  const CommandSpec* chosen = nullptr;
  try {
    const int status = line.parse(static_cast<int>(argv.size()), argv.data(), &chosen);
    if (status != 0 && chosen != nullptr) __builtin_trap();  // refused, yet a command chosen
  } catch (const std::exception&) {
    // Help or version could not be written (the fuzzer closes standard output).
  }
  return 0;
}
