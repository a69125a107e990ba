// Files that are written whole or not at all. Every file vgaintro writes goes through here, but
// for the headless trace, which users read while it grows (io::StreamingFile): the bytes go to
// a temporary file beside the target, which replaces the target only once it is complete
// (written, flushed to the disk, closed). On any failure, or when the writer is dropped without
// commit(), the temporary is removed and a file that was there stays as it was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vgaintro::io {

// A file that could not be written; the message names it and the reason (the errno text).
class WriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The message for a failed write of `what` (a file name, "standard output"), from errno.
std::string write_failure(std::string_view what, int error_number);
// What to do about a place that refused a write with errno `error_number` (a full disk, no
// permission), as " (advice)", or nothing when the reason says it all.
std::string place_advice(int error_number);

class AtomicFile {
 public:
  // Opens the temporary file beside `target`. "-" writes to standard output instead (a stream:
  // checked, but not atomic; refused when it is a terminal). An existing target that is not a
  // regular file (a device such as /dev/null, a FIFO) is written in place, since renaming over
  // it would replace the device node. Throws WriteError.
  explicit AtomicFile(std::filesystem::path target);
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();  // without commit(): removes the temporary

  void write(std::span<const std::uint8_t> bytes);
  void write(std::string_view text);

  // Flushes, syncs and closes the temporary, then renames it over the target. `later` skips
  // the syncs, for many files that the caller makes durable at once (syncfs) before it relies
  // on them, such as the frames in a directory that is itself renamed into place.
  enum class Sync { now, later };
  void commit(Sync sync = Sync::now);
  // Removes the temporary now; the target is left as it was.
  void abandon() noexcept;

  // For libraries that write through a descriptor or open a file by name themselves (they
  // then write to temporary_path(), and commit() still does the rename).
  int descriptor() const { return fd_; }
  const std::filesystem::path& temporary_path() const { return temporary_; }
  const std::filesystem::path& target() const { return target_; }
  // The name to use in messages: the target as the user gave it.
  std::string display_name() const;

 private:
  std::filesystem::path target_;
  std::filesystem::path temporary_;  // empty when writing in place or to standard output
  int fd_ = -1;
  int signal_slot_ = -1;  // where the signal handler finds the temporary's name
  bool owns_fd_ = false;
  bool done_ = false;
};

// Writes `bytes` as the whole new content of `target` (atomically, as AtomicFile).
void write_file(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                AtomicFile::Sync sync = AtomicFile::Sync::now);

// Makes durable at once every file written so far on the file system that holds `folder` (for
// files committed with Sync::later). Throws WriteError naming `what` (a file or folder the
// user named) and the reason.
void sync_file_system(const std::filesystem::path& folder, std::string_view what);

}  // namespace vgaintro::io
