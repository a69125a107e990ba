// When files that a watcher follows have changed and are ready to be read again. A save seldom
// writes a file in one step: an editor may truncate it and then write it, write it in pieces, or
// replace it by a renamed copy. Reading between two of those steps would take a half-written
// file for the new content, so a change counts only once every file has stood still for a
// while.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace vgaintro::io {

// What a watcher compares of a file: any write, truncation, creation or removal changes it.
struct FileStamp {
  std::filesystem::file_time_type time{};
  std::uintmax_t size = 0;
  bool exists = false;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The stamps of `files`, in their order.
std::vector<FileStamp> file_stamps(const std::vector<std::filesystem::path>& files);

class SettledChanges {
 public:
  using Clock = std::chrono::steady_clock;

  // `read`: the stamps of the files as they were last read; a change is measured from them.
  SettledChanges(Clock::duration quiet, std::vector<FileStamp> read);

  // Given the stamps seen at `now`: true when they differ from those last read and have not
  // changed for the quiet time (the files are to be read again). Called at each look.
  bool settled(const std::vector<FileStamp>& seen, Clock::time_point now);

  // The files were read again, as `read`.
  void read_as(std::vector<FileStamp> read);

 private:
  Clock::duration quiet_;
  std::vector<FileStamp> read_;
  std::vector<FileStamp> last_seen_;
  Clock::time_point changed_at_{};
};

}  // namespace vgaintro::io
