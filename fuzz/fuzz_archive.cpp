// An archive from untrusted bytes (ZIP or LHA, as a release might hold an intro): listed, and
// every entry that may be an intro read, within the bounds of the reader.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "collection/archive_reader.hpp"

namespace {

// libarchive reads archives by name: each input goes to one file of this process, rewritten,
// and removed when the process ends (kept alive until then: never destroyed).
const std::filesystem::path& scratch_file() {
  static const std::filesystem::path* const file = [] {
    const char* dir = std::getenv("TMPDIR");
    std::string name = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") +
                       "/vgaintro-fuzz-archive-XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0) std::abort();
    ::close(fd);
    return new std::filesystem::path(name);
  }();
  static const bool removed_at_exit = std::atexit([] { ::unlink(scratch_file().c_str()); }) == 0;
  (void)removed_at_exit;
  return *file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vgaintro::collection;
  const std::filesystem::path& file = scratch_file();
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (out == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, out) != size) std::abort();
  std::fclose(out);
  try {
    const ArchiveListing listing = list_archive(file);
    for (const ArchiveMember& member : listing.candidates) {
      try {
        (void)read_archive_member(file, member);
      } catch (const ArchiveError&) {
      }
    }
    if (!listing.candidates.empty()) (void)find_archive_member(file, listing.candidates[0].name);
  } catch (const ArchiveError&) {
  }
  return 0;
}
