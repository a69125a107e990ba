// How a project reaches its files: every name resolves inside the project folder once symbolic
// links are followed, so a downloaded project cannot pick up a user's other files; folders the
// user allows (and, for fonts, the system's font folders) may be read too. A file is opened
// without waiting (a FIFO never holds the build up) and must be a regular file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vgaintro::authoring {

// Where a project may read: its folder, folders the user allows, and for fonts the system's.
struct ReadableFolders {
  std::filesystem::path project;  // the project folder (as given; resolved when checked)
  std::vector<std::filesystem::path> allowed;  // --allow-outside
  // The command line that takes --allow-outside ("vgaintro play"), for the message about a file
  // outside; empty when none does, and the message then only says to copy the file in.
  std::string allowing_command;
};

enum class FileRole { project, font };

// The system's font folders, for `FileRole::font` (those that exist).
std::vector<std::filesystem::path> system_font_folders();

// A file read whole, or why it could not be: `fault` completes "'NAME' ..." in a message.
struct ProjectFileRead {
  std::vector<std::uint8_t> bytes;
  std::optional<std::string> fault;
  bool outside = false;  // the fault is that the file lies outside every readable folder
};

// Why the file at `real` (a path without symbolic links) may not be read, completing
// "'NAME' ..."; nullopt when it lies in a folder the project may read.
std::optional<std::string> outside_fault(const ReadableFolders& folders,
                                         const std::filesystem::path& real, FileRole role);

// Reads the file `name` (relative to the project folder unless absolute), at most `max_bytes`.
ProjectFileRead read_project_file(const ReadableFolders& folders, const std::string& name,
                                  FileRole role, std::size_t max_bytes);

// The kind of a file that is not a regular one, for messages: "a directory", "a FIFO", ...
std::string file_kind(unsigned mode);

}  // namespace vgaintro::authoring
