// The folder an output file goes into. A name the user wrote out is written only into a folder
// that exists: a missing one (most often a slip in typing it) is refused before any work is
// done, as a failed write would say it. The names a command makes itself, one per input from a
// template, are written into folders it makes as each is written.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vgaintro::io {

// The folder that `target` is written into: its parent, also when `target` names a folder
// ("frames/"). Empty for a bare name, which goes into the working folder.
std::filesystem::path folder_of(const std::filesystem::path& target);

// The refusal of `target` because its folder does not exist or is no folder, in the words of a
// failed write (write_failure): "'out/a.png' cannot be written: No such file or directory (the
// folder 'out' does not exist; make it first, or write elsewhere)". Nothing when the folder is
// there, for "-" and for a bare name.
std::optional<std::string> missing_folder(const std::filesystem::path& target);

// Makes `folder` and those above it that are missing, as mkdir -p does (under the umask). Throws
// WriteError naming the folder, the reason and what to do.
void make_folder(const std::filesystem::path& folder);

// make_folder of the folder that `target` is written into.
void make_folder_for(const std::filesystem::path& target);

}  // namespace vgaintro::io
