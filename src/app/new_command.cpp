// vgaintro new DIR: a new project folder holding the demo's files, ready to edit and play.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/commands.hpp"
#include "app/exit_status.hpp"
#include "authoring/project_builder.hpp"
#include "demo/demo_intro.hpp"
#include "io/atomic_file.hpp"
#include "io/folder_beside.hpp"

namespace vgaintro::app {

namespace {

namespace fs = std::filesystem;

// `name` as one word of a shell command line, to be copied from the message: as it is when
// nothing in it means anything to the shell, else in double quotes.
std::string shell_word(const std::string& name) {
  const std::string safe =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-./+,:@%";
  bool plain = !name.empty();
  for (const char c : name) {
    // Bytes of UTF-8 sequences (letters such as ü) mean nothing to the shell.
    if (static_cast<unsigned char>(c) < 0x80 && safe.find(c) == std::string::npos) plain = false;
  }
  if (plain) return name;
  std::string quoted = "\"";
  for (const char c : name) {
    if (c == '"' || c == '\\' || c == '$' || c == '`') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// Writes the demo's files into `folder` (a new hidden one), making their sub-folders.
void write_demo_files(const fs::path& folder) {
  for (const demo::ProjectFile& file : demo::demo_project_files()) {
    const fs::path target = folder / fs::path(file.name);
    std::error_code error;
    fs::create_directories(target.parent_path(), error);
    if (error)
      throw io::WriteError(io::write_failure(target.parent_path().string(), error.value()));
    io::write_file(target, file.bytes);
  }
}

int run_new(const std::optional<std::string>& argument) {
  if (!argument) {
    std::fputs("vgaintro: new: give the folder to create, e.g. 'vgaintro new myintro'\n", stderr);
    return kExitBadInput;
  }
  // "myintro/" (as a shell completes it) names the folder myintro.
  fs::path dir = *argument;
  if (dir.filename().empty() && dir.has_parent_path()) dir = dir.parent_path();
  std::error_code error;
  const fs::file_status status = fs::status(dir, error);
  const bool exists = fs::exists(status);
  if (exists && !fs::is_directory(status)) {
    std::fprintf(stderr, "vgaintro: new: '%s' is a file, not a folder; give a new folder\n",
                 argument->c_str());
    return kExitBadInput;
  }
  if (fs::exists(dir / authoring::kProjectFileName, error)) {
    std::fprintf(stderr,
                 "vgaintro: '%s' already holds a project (intro.toml); choose a new folder\n",
                 argument->c_str());
    return kExitBadInput;
  }
  for (const demo::ProjectFile& file : demo::demo_project_files()) {
    const fs::path target = dir / fs::path(file.name);
    if (fs::exists(fs::symlink_status(target, error))) {
      std::fprintf(stderr, "vgaintro: '%s' exists; choose a new or empty folder\n", target.c_str());
      return kExitBadInput;
    }
  }
  try {
    // The files are written into a hidden folder first, so that a full disk or an interruption
    // leaves no half project: a new folder takes its place whole; into an existing folder each
    // file is renamed into place once all are written.
    if (dir.has_parent_path()) {
      fs::create_directories(dir.parent_path(), error);
      if (error) throw io::WriteError(io::write_failure(argument->c_str(), error.value()));
    }
    io::FolderBeingWritten folder(exists ? dir / "project" : dir);
    write_demo_files(folder.path());
    if (!exists) {
      fs::rename(folder.path(), dir, error);
      if (error) throw io::WriteError(io::write_failure(argument->c_str(), error.value()));
      folder.took_its_place();
    } else {
      for (const demo::ProjectFile& file : demo::demo_project_files()) {
        const fs::path target = dir / fs::path(file.name);
        fs::create_directories(target.parent_path(), error);
        fs::rename(folder.path() / fs::path(file.name), target, error);
        if (error) throw io::WriteError(io::write_failure(target.string(), error.value()));
      }
    }
  } catch (const io::WriteError& e) {
    std::fprintf(stderr, "vgaintro: %s\n", e.what());
    return kExitRunFailure;
  }
  const std::string word = shell_word(*argument);
  std::fprintf(stderr,
               "vgaintro: started the project '%s'; play it with 'vgaintro play %s' and build "
               "it with 'vgaintro build %s -o INTRO.EXE'\n",
               argument->c_str(), word.c_str(), word.c_str());
  return 0;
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
