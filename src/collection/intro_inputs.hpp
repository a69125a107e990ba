// The inputs of a command that takes many intros: files, folders (searched with `recursive`),
// projects, and archives with the intros inside them, each as one input with a name to show.
// Folders and archives are listed in a fixed order (by name, and in archive order), so the same
// arguments always give the same inputs in the same order.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "collection/archive_reader.hpp"
#include "image/intro_image.hpp"

namespace vgaintro::collection {

struct IntroInput {
  std::string name;                     // as shown: "dir/a.exe", "release.zip:INTRO.EXE", "-"
  std::filesystem::path file;           // the file, the archive, or the project
  std::optional<ArchiveMember> member;  // the entry inside the archive `file`
  bool project = false;                 // a folder with intro.toml, or the intro.toml itself
  // Found by looking into an archive, not named: an entry of an intro's size whose bytes are no
  // intro (another program) is passed over rather than reported.
  bool searched = false;

  // A name for output files, made only of letters, digits, '.', '_' and '-': the file's (or
  // the entry's) base name without its extension, "intro" when nothing is left.
  [[nodiscard]] std::string stem() const;
};

struct ExpandedInputs {
  std::vector<IntroInput> inputs;
  // What could not be looked into (a folder without -r, a damaged archive, an archive without
  // an intro): one line each, naming the path.
  std::vector<std::string> faults;
  std::size_t skipped_files = 0;  // files in searched folders that are neither intros nor archives
  // The library that reading archives needs, when this machine lacks it: said once however many
  // archives it left unread, and no fault of the inputs (the machine lacks a feature).
  std::optional<std::string> missing_library;
};

// Folders searched, files and entries looked at before the rest are left out.
inline constexpr std::size_t kMaxFolderEntries = 1'000'000;
inline constexpr int kMaxFolderDepth = 32;

// The name in "ARCHIVE:ENTRY": the part after the first ':' whose left side is an archive file,
// or nothing (also when the whole argument is an existing file).
struct ArchiveReference {
  std::filesystem::path archive;
  std::string entry;
};
std::optional<ArchiveReference> archive_reference(const std::string& argument);

ExpandedInputs expand_inputs(const std::vector<std::string>& arguments, bool recursive,
                             bool (*is_project)(const std::string&));

// The input's form by the size its file has, or the size its archive states: "executable",
// "raw", "project", or "image" when the size says neither.
std::string form_of(const IntroInput& input);

// The image of a file input or of an archive entry (not a project nor standard input). Throws
// image::ImageFileError or ArchiveError, naming the input.
image::IntroImage load_intro(const IntroInput& input);

}  // namespace vgaintro::collection
