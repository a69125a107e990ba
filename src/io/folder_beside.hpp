// A folder that takes its target's name only once everything in it is written: made beside the
// target under a fresh hidden name, with the permissions any new folder gets (0777 less the
// umask), so that renaming it into place leaves the folder as `mkdir` would have made it.
#pragma once

#include <filesystem>
#include <utility>

namespace vgaintro::io {

// Makes ".NAME.XXXXXX" beside `target` (in its parent folder, which must exist). Throws
// WriteError naming `target` and the reason.
std::filesystem::path make_folder_beside(const std::filesystem::path& target);

// A folder being written: removed with everything in it when dropped, unless `path` was cleared
// once the folder took its target's place.
struct FolderBeingWritten {
  std::filesystem::path path;
  explicit FolderBeingWritten(std::filesystem::path folder) : path(std::move(folder)) {}
  FolderBeingWritten(const FolderBeingWritten&) = delete;
  FolderBeingWritten& operator=(const FolderBeingWritten&) = delete;
  ~FolderBeingWritten();
};

}  // namespace vgaintro::io
