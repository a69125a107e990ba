// A folder that takes its target's name only once everything in it is written: made beside the
// target under a fresh hidden name, with the permissions any new folder gets (0777 less the
// umask), so that renaming it into place leaves the folder as `mkdir` would have made it.
#pragma once

#include <filesystem>

namespace vgaintro::io {

// A folder being written: ".NAME.XXXXXX" beside `target` (in its parent folder, which must
// exist), removed with everything in it when dropped, or when a signal ends the process, unless
// it took its target's place.
class FolderBeingWritten {
 public:
  // Throws WriteError naming `target` and the reason.
  explicit FolderBeingWritten(const std::filesystem::path& target);
  FolderBeingWritten(const FolderBeingWritten&) = delete;
  FolderBeingWritten& operator=(const FolderBeingWritten&) = delete;
  ~FolderBeingWritten();

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }
  // Says that the folder was renamed into place (or emptied by renames), so that it stays.
  void took_its_place();

 private:
  std::filesystem::path path_;
  int signal_slot_ = -1;
};

}  // namespace vgaintro::io
