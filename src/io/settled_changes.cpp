#include "io/settled_changes.hpp"

#include <utility>

namespace vgaintro::io {

std::vector<FileStamp> file_stamps(const std::vector<std::filesystem::path>& files) {
  std::vector<FileStamp> out;
  out.reserve(files.size());
  for (const auto& f : files) {
    std::error_code error;
    FileStamp s;
    const auto time = std::filesystem::last_write_time(f, error);
    if (!error) {
      // A file gone between the two looks is taken as gone: every missing file stamps alike.
      const std::uintmax_t size = std::filesystem::file_size(f, error);
      if (!error) s = FileStamp{time, size, true};
    }
    out.push_back(s);
  }
  return out;
}

SettledChanges::SettledChanges(Clock::duration quiet, std::vector<FileStamp> read)
    : quiet_(quiet), read_(std::move(read)), last_seen_(read_) {}

bool SettledChanges::settled(const std::vector<FileStamp>& seen, Clock::time_point now) {
  if (seen != last_seen_) {
    // Still moving: the quiet time starts again from this look.
    last_seen_ = seen;
    changed_at_ = now;
    return false;
  }
  return seen != read_ && now - changed_at_ >= quiet_;
}

void SettledChanges::read_as(std::vector<FileStamp> read) {
  read_ = std::move(read);
  last_seen_ = read_;
}

}  // namespace vgaintro::io
