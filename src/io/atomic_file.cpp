/*
 * Writes output so that a regular file changes in one step: the bytes go to a temporary file
 * beside the target, and commit renames it over the target. Standard output, devices and FIFOs
 * cannot be replaced that way and are written directly. The order is construct, write as often as
 * needed, then commit once; done_ marks the end, after which further writes and commits throw. A
 * failed write, or destruction without a commit, closes and removes the temporary and leaves the
 * old target as it was.
 */
#include "io/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "io/input_files.hpp"
#include "io/removed_on_signal.hpp"

namespace vgaintro::io {

namespace {

// Permissions a newly created file gets from the process's umask.
mode_t new_file_mode() {
  // umask can be read just by setting it, so it is set to 0 and put straight back; the static does
  // this once per process. A mask of 022 gives 0644.
  static const mode_t mode = [] {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
  }();
  return mode;
}

void write_all(int fd, const std::uint8_t* data, std::size_t size, const std::string& name) {
  while (size > 0) {
    // A write may take fewer bytes than asked, so the loop goes on with the rest, and a call
    // interrupted by a signal is repeated.
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw WriteError(write_failure(name, errno));
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

}  // namespace

std::string place_advice(int error_number) {
  if (error_number == ENOSPC) return " (free some space, or write elsewhere)";
  if (error_number == EACCES || error_number == EROFS) return " (choose a writable place)";
  return "";
}

std::string write_failure(std::string_view what, int error_number) {
  // These two names match what display_name() returns for "-"; a stream gets no quotes and no
  // advice about folders.
  const bool is_file = what != "standard output" && what != "standard error";
  std::string message = is_file ? "'" + std::string(what) + "'" : std::string(what);
  message += " cannot be written: ";
  message += std::strerror(error_number);
  message += place_advice(error_number);
  const std::filesystem::path folder = is_file ? std::filesystem::path(what).parent_path() : "";
  if (error_number == ENOENT && !folder.empty()) {
    message += " (the folder '" + folder.string() + "' does not exist; make it first, or write " +
               "elsewhere)";
  }
  if (error_number == ENOTDIR && is_file) message += " (a part of its path is not a folder)";
  return message;
}

AtomicFile::AtomicFile(std::filesystem::path target) : target_(std::move(target)) {
  if (target_.empty()) throw WriteError("an empty file name cannot be written; give a name");
  if (target_ == "-") {
    // The bytes of an image or a picture would only garble the screen (and the terminal).
    if (::isatty(STDOUT_FILENO) == 1) {
      throw WriteError(
          "standard output is a terminal, which cannot show these bytes; send it to a file or a "
          "pipe ('> FILE', '| ...'), or give a file name instead of -");
    }
    // owns_fd_ is not set here, which is how commit and abandon know to leave standard output
    // open.
    fd_ = STDOUT_FILENO;
    return;
  }
  struct stat existing {};
  mode_t mode = new_file_mode();
  if (::stat(target_.c_str(), &existing) == 0) {
    if (S_ISDIR(existing.st_mode)) {
      throw WriteError("'" + target_.string() + "' is a directory; give a file name");
    }
    if (!S_ISREG(existing.st_mode)) {
      // A device or FIFO is opened in place. temporary_ stays empty, and commit takes that as the
      // sign that there is nothing to rename.
      fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
      if (fd_ < 0) throw WriteError(write_failure(target_.string(), errno));
      // Back to blocking writes once open: O_NONBLOCK only kept the open of a FIFO without a
      // reader from waiting for ever.
      ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
      owns_fd_ = true;
      return;
    }
    if (auto refusal = output_over_input(target_)) throw WriteError(*refusal);
    mode = existing.st_mode & 07777;
  }
  // The temporary has to share the target's folder, because rename cannot cross file systems. For
  // out/a.img the pattern is out/.a.img.XXXXXX, and mkostemp overwrites the X's in the buffer,
  // hence the writable copy with its own terminator.
  const std::filesystem::path dir = target_.has_parent_path() ? target_.parent_path() : ".";
  std::string pattern = (dir / ("." + target_.filename().string() + ".XXXXXX")).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  {
    const RemovingSignalsHeld held;
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) throw WriteError(write_failure(target_.string(), errno));
    owns_fd_ = true;
    temporary_ = name.data();
    signal_slot_ = register_temporary(temporary_, TemporaryKind::file);
  }
  if (::fchmod(fd_, mode) != 0) {
    // errno is saved first, since the close and unlink in abandon can overwrite it. The explicit
    // call is needed because the destructor does not run when a constructor throws.
    const int error = errno;
    abandon();
    throw WriteError(write_failure(target_.string(), error));
  }
}

AtomicFile::~AtomicFile() {
  if (!done_) abandon();
}

std::string AtomicFile::display_name() const {
  return target_ == "-" ? "standard output" : target_.string();
}

void AtomicFile::write(std::span<const std::uint8_t> bytes) {
  if (done_) throw WriteError(display_name() + " is already closed");
  try {
    write_all(fd_, bytes.data(), bytes.size(), display_name());
  } catch (...) {
    // Sets done_, so a later commit throws instead of renaming a partly written file over the
    // target.
    abandon();
    throw;
  }
}

void AtomicFile::write(std::string_view text) {
  write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void AtomicFile::commit(Sync sync) {
  if (done_) throw WriteError(display_name() + " is already closed");
  const auto fail = [this](int error) {
    abandon();
    throw WriteError(write_failure(display_name(), error));
  };
  if (!owns_fd_) {  // standard output: nothing to rename; the stream's errors still count
    done_ = true;
    // Pipes and terminals do not support fsync and answer EINVAL, which is no write error.
    if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS && errno != EBADF) {
      throw WriteError(write_failure(display_name(), errno));
    }
    return;
  }
  if (temporary_.empty()) {  // a device or FIFO written in place
    const int result = ::close(fd_);
    fd_ = -1;
    done_ = true;
    if (result != 0) throw WriteError(write_failure(display_name(), errno));
    return;
  }
  // The data is flushed before the rename, so that after a crash the target's name does not lead
  // to contents that never reached the disk.
  if (sync == Sync::now && ::fsync(fd_) != 0) fail(errno);
  const int closed = ::close(fd_);
  // Cleared even when close failed: Linux has released the descriptor by then, and a second close
  // could hit a file that was given the same number.
  fd_ = -1;
  if (closed != 0) {
    const int error = errno;
    unregister_temporary(std::exchange(signal_slot_, -1));
    ::unlink(temporary_.c_str());
    done_ = true;
    throw WriteError(write_failure(display_name(), error));
  }
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary_.c_str());
    unregister_temporary(std::exchange(signal_slot_, -1));
    done_ = true;
    throw WriteError(write_failure(display_name(), error));
  }
  // Unregistered after the rename, so the temporary stays on record for as long as it exists under
  // its own name.
  unregister_temporary(std::exchange(signal_slot_, -1));
  done_ = true;
  if (sync == Sync::later) return;
  // Make the rename itself durable; a directory that cannot be synced is not an error.
  const std::filesystem::path dir = target_.has_parent_path() ? target_.parent_path() : ".";
  const int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    ::fsync(dir_fd);
    ::close(dir_fd);
  }
}

void sync_file_system(const std::filesystem::path& folder, std::string_view what) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int result = fd < 0 ? -1 : ::syncfs(fd);
  // Taken before the close below can change errno; it covers a failed open as well as a failed
  // syncfs.
  const int error = result != 0 ? errno : 0;
  if (fd >= 0) ::close(fd);
  if (error != 0) throw WriteError(write_failure(what, error));
}

// Does nothing once done_ is set, so the destructor can follow a failed write without closing the
// descriptor twice.
void AtomicFile::abandon() noexcept {
  if (done_) return;
  done_ = true;
  if (!owns_fd_) return;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  unregister_temporary(std::exchange(signal_slot_, -1));
}

// If write or commit throws, the target keeps its old contents when it is a regular file, since
// the temporary is removed before the exception leaves.
void write_file(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                AtomicFile::Sync sync) {
  AtomicFile file(target);
  file.write(bytes);
  file.commit(sync);
}

}  // namespace vgaintro::io
