// The command line's parse stage: the input is split at NUL bytes into arguments and parsed by
// the subcommands exactly as the program defines them; the commands themselves never run.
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

  CLI::App app{"vgaintro", "vgaintro"};
  app.set_version_flag("--version", std::string("vgaintro ") + VGAINTRO_VERSION);
  app.require_subcommand(0, 1);
  // The actions own the storage the options parse into: they live as long as the parse.
  const auto play = add_play_command(app);
  const auto demo = add_demo_command(app);
  const auto inspect = add_inspect_command(app);
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::Error&) {
  }
  return 0;
}
