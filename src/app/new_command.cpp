// vgaintro new DIR: a new project folder holding the demo's files, ready to edit and play.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/commands.hpp"
#include "app/exit_status.hpp"
#include "authoring/project_builder.hpp"
#include "demo/demo_intro.hpp"
#include "io/atomic_file.hpp"

namespace vgaintro::app {

namespace {
int run_new(const std::optional<std::string>& argument) {
  if (!argument) {
    std::fputs("vgaintro: new: give the folder to create, e.g. 'vgaintro new myintro'\n", stderr);
    return kExitBadInput;
  }
  const std::string* folder = &*argument;
  {
    const std::filesystem::path dir = *folder;
    std::error_code error;
    if (std::filesystem::exists(dir / authoring::kProjectFileName, error)) {
      std::fprintf(stderr,
                   "vgaintro: '%s' already holds a project (intro.toml); choose a new folder\n",
                   folder->c_str());
      return kExitBadInput;
    }
    try {
      for (const demo::ProjectFile& file : demo::demo_project_files()) {
        const std::filesystem::path target = dir / std::filesystem::path(file.name);
        std::filesystem::create_directories(target.parent_path(), error);
        if (std::filesystem::exists(target, error)) {
          std::fprintf(stderr, "vgaintro: '%s' exists; choose a new or empty folder\n",
                       target.c_str());
          return kExitBadInput;
        }
        io::write_file(target, file.bytes);
      }
    } catch (const io::WriteError& e) {
      std::fprintf(stderr, "vgaintro: %s\n", e.what());
      return kExitRunFailure;
    }
    std::fprintf(stderr,
                 "vgaintro: started the project '%s'; play it with 'vgaintro play %s' and build "
                 "it with 'vgaintro build %s -o INTRO.EXE'\n",
                 folder->c_str(), folder->c_str(), folder->c_str());
    return 0;
  }
}
}  // namespace

void add_new_command(CommandLine& line) {
  auto folder = std::make_shared<std::optional<std::string>>();
  Command command = line.add_command(
      "new", "Start a project folder from the built-in demo's files (intro.toml, picture, ...).",
      [folder] { return run_new(*folder); });
  add_argument(command, "DIR", *folder, "the folder to create (or an empty one)",
               Argument::required);
  command.add_example("vgaintro new myintro && vgaintro play myintro --watch",
                      "a new project, replayed on every save");
}

}  // namespace vgaintro::app
