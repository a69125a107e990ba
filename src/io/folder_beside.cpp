/*
 * Creates a randomly named hidden folder next to a target and answers for its removal. The
 * constructor tries names until mkdir succeeds, then registers the path for the signal handler.
 * The destructor deletes the tree unless took_its_place() has emptied path_ first.
 */
#include "io/folder_beside.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <random>
#include <utility>

#include "io/atomic_file.hpp"
#include "io/removed_on_signal.hpp"

namespace vgaintro::io {

FolderBeingWritten::FolderBeingWritten(const std::filesystem::path& target) {
  const std::filesystem::path parent = target.has_parent_path() ? target.parent_path() : ".";
  constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device seed;
  std::mt19937 random(seed());
  // sizeof counts the closing NUL: 63 for 62 characters, so the last index is 61.
  std::uniform_int_distribution<std::size_t> letter(0, sizeof kLetters - 2);
  // mkdtemp makes its folder 0700 whatever the umask; mkdir with 0777 applies it.
  constexpr int kTries = 100;
  int error = EEXIST;
  for (int attempt = 0; attempt < kTries && error == EEXIST; ++attempt) {
    std::string name = "." + target.filename().string() + ".";
    for (int i = 0; i < 6; ++i) name += kLetters[letter(random)];
    std::filesystem::path folder = parent / name;
    // Blocks the removing signals in this thread until the new folder is registered; one handled
    // in between would leave it behind.
    const RemovingSignalsHeld held;
    if (::mkdir(folder.c_str(), 0777) == 0) {
      path_ = std::move(folder);
      signal_slot_ = register_temporary(path_, TemporaryKind::folder);
      return;
    }
    error = errno;
  }
  throw WriteError(write_failure(target.string(), error));
}

void FolderBeingWritten::took_its_place() {
  unregister_temporary(std::exchange(signal_slot_, -1));
  path_.clear();
}

FolderBeingWritten::~FolderBeingWritten() {
  std::error_code error;
  if (!path_.empty()) std::filesystem::remove_all(path_, error);
  // Comes after remove_all, so that a signal during the removal still finds the name.
  unregister_temporary(signal_slot_);
}

}  // namespace vgaintro::io
