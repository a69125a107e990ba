// Intro images inside the archives DOS-era releases came in (.zip, .lha/.lzh), read through
// libarchive without unpacking anything to disk. Archives are untrusted: the number of entries
// is bounded, an entry is only read when its stated size is an intro image's, and never past one
// byte more than the largest image, so a small archive that inflates to gigabytes costs no more
// than an intro. A name inside an archive is only ever shown, never used as a path.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vgaintro::collection {

// An archive that cannot be read, or a member that cannot be had; what() is one line that
// names the archive (and the member) and the fault.
class ArchiveError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Entries looked at in one archive before the rest are left out: far more than any release.
inline constexpr std::size_t kMaxArchiveEntries = 65536;

struct ArchiveMember {
  std::size_t index = 0;          // the entry's place in the archive, from 0
  std::string name;               // as stored, for messages and display only
  std::int64_t stated_size = -1;  // the size the archive states, -1 when it states none
};

struct ArchiveListing {
  // Regular entries whose stated size is an intro image's (raw or executable form).
  std::vector<ArchiveMember> candidates;
  std::size_t other_entries = 0;
  // What went wrong on the way (a damaged entry, too many entries): one line each, naming the
  // archive. The entries listed before a fault are kept.
  std::vector<std::string> problems;
};

// Whether the file's name (.zip, .lha, .lzh) or its first bytes say it is an archive.
bool looks_like_archive(const std::filesystem::path& file);

// The entries of `archive` that may be intro images. Throws ArchiveError when it cannot be
// opened or read as an archive at all.
ArchiveListing list_archive(const std::filesystem::path& archive);

// The bytes of the entry `member` (by its index; the name must match too). Throws ArchiveError
// when the entry is damaged, or holds more bytes than it stated. The archive stays open on the
// calling thread after the entry, so that reading the entries in rising order reads the archive
// once instead of once per entry.
std::vector<std::uint8_t> read_archive_member(const std::filesystem::path& archive,
                                              const ArchiveMember& member);

// The first entry named `name`, or nothing.
std::optional<ArchiveMember> find_archive_member(const std::filesystem::path& archive,
                                                 const std::string& name);

}  // namespace vgaintro::collection
