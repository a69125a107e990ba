#include "collection/archive_reader.hpp"

#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <fstream>
#include <memory>

#include "collection/archive_library.hpp"
#include "collection/entry_names.hpp"
#include "image/executable_form.hpp"
#include "io/input_files.hpp"

namespace vgaintro::collection {

namespace {

std::string in_quotes(const std::string& s) { return "'" + s + "'"; }

// libarchive turns an entry's name into the character set of the thread's locale. In the C
// locale a command runs in, a name with a letter beyond ASCII cannot be turned, and the LHA
// reader then gives the whole archive up; names are read in a UTF-8 locale instead.
class Utf8Names {
 public:
  Utf8Names() : previous_(utf8() != locale_t{} ? ::uselocale(utf8()) : locale_t{}) {}
  ~Utf8Names() {
    if (previous_ != locale_t{}) ::uselocale(previous_);
  }
  Utf8Names(const Utf8Names&) = delete;
  Utf8Names& operator=(const Utf8Names&) = delete;

 private:
  static locale_t utf8() {
    static const locale_t locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    return locale;
  }
  locale_t previous_;
};

// One archive open for reading, closed on every way out.
class OpenArchive {
 public:
  explicit OpenArchive(const std::filesystem::path& file)
      : lib_(archive_library()), name_(file.string()), handle_(lib_.archive_read_new()) {
    if (handle_ == nullptr) throw ArchiveError(in_quotes(name_) + " cannot be read: out of memory");
    // Noted as an input, so that no output of the command replaces the archive.
    if (const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0) {
      io::note_input_file(fd, name_);
      ::close(fd);
    }
    lib_.archive_read_support_format_zip(handle_);
    lib_.archive_read_support_format_lha(handle_);
    // Archives made on DOS name their entries in code page 437 (the conversion is set up for
    // the locale in force here).
    {
      const Utf8Names names;
      lib_.archive_read_set_options(handle_, "lha:hdrcharset=CP437");
    }
    constexpr std::size_t kBlockSize = 64 * 1024;
    if (lib_.archive_read_open_filename(handle_, file.c_str(), kBlockSize) != ARCHIVE_OK) {
      const std::string why = error();
      lib_.archive_read_free(handle_);
      throw ArchiveError(in_quotes(name_) + " cannot be read as an archive: " + why +
                         "; give a .zip or .lha/.lzh file, or the intro itself");
    }
  }
  ~OpenArchive() { lib_.archive_read_free(handle_); }
  OpenArchive(const OpenArchive&) = delete;
  OpenArchive& operator=(const OpenArchive&) = delete;

  enum class Next { entry, end, damaged };
  // The next entry's header into `entry`; `end` after the last; `damaged` when the rest of the
  // archive cannot be read (error() says why).
  Next next(archive_entry*& entry) {
    const Utf8Names names;
    const int status = lib_.archive_read_next_header(handle_, &entry);
    if (status == ARCHIVE_EOF) return Next::end;
    if (status == ARCHIVE_OK || status == ARCHIVE_WARN) return Next::entry;
    return Next::damaged;
  }

  [[nodiscard]] std::string error() const {
    const char* text = lib_.archive_error_string(handle_);
    return text != nullptr ? text : "no reason given";
  }
  [[nodiscard]] const ArchiveLibrary& lib() const { return lib_; }
  [[nodiscard]] archive* handle() const { return handle_; }
  [[nodiscard]] const std::string& name() const { return name_; }

 private:
  const ArchiveLibrary& lib_;
  std::string name_;
  archive* handle_;
};

std::string entry_name(const ArchiveLibrary& lib, archive_entry* entry, std::size_t index) {
  const Utf8Names names;
  const char* name = lib.archive_entry_pathname_utf8(entry);
  if (name == nullptr) name = lib.archive_entry_pathname(entry);
  if (name == nullptr || *name == '\0') return "(entry " + std::to_string(index + 1) + ")";
  return shown_entry_name(name);
}

// The archive this thread read a member from last, left open after that member. A batch hands
// each thread the members of an archive in rising order, so the next one is reached by reading
// on, instead of opening the archive again and passing over every entry before it (which made
// reading every intro of an archive of n entries cost n * n / 2 headers: hours for a small
// archive of many tiny, highly compressed entries).
class ReadPlace {
 public:
  // The archive, open with the entries before `index` not yet all read (place.next says how
  // many are): the one kept when it is the same unchanged file and not past `index`.
  OpenArchive& before(const std::filesystem::path& file, std::size_t index) {
    const std::optional<Identity> now = identity_of(file);
    if (!archive_ || file != file_ || !now || now != identity_ || next > index) {
      close();
      archive_ = std::make_unique<OpenArchive>(file);
      file_ = file;
      identity_ = now;
    }
    return *archive_;
  }
  void close() {
    archive_.reset();
    file_.clear();
    identity_.reset();
    next = 0;
  }

  std::size_t next = 0;  // the index of the entry the next header read gives

 private:
  // What tells a file that was replaced or written to since it was opened.
  struct Identity {
    dev_t device;
    ino_t inode;
    off_t size;
    std::int64_t modified_seconds;
    long modified_nanoseconds;
    bool operator==(const Identity&) const = default;
  };
  static std::optional<Identity> identity_of(const std::filesystem::path& file) {
    struct stat s {};
    if (::stat(file.c_str(), &s) != 0) return std::nullopt;
    return Identity{s.st_dev, s.st_ino, s.st_size, s.st_mtim.tv_sec, s.st_mtim.tv_nsec};
  }

  std::unique_ptr<OpenArchive> archive_;
  std::filesystem::path file_;
  std::optional<Identity> identity_;
};

thread_local ReadPlace t_read_place;

bool intro_sized(std::int64_t size) {
  return size == image::kImageSize || size == image::kExecutableSize;
}

std::string lower_extension(const std::filesystem::path& file) {
  std::string ext = file.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

}  // namespace

bool looks_like_archive(const std::filesystem::path& file) {
  const std::string ext = lower_extension(file);
  if (ext == ".zip" || ext == ".lha" || ext == ".lzh") return true;
  std::array<char, 7> head{};
  std::ifstream in(file, std::ios::binary);
  if (!in.read(head.data(), head.size())) return false;
  const bool zip = head[0] == 'P' && head[1] == 'K' &&
                   ((head[2] == 3 && head[3] == 4) || (head[2] == 5 && head[3] == 6));
  // An LHA header: size, checksum, then the method "-lh5-" (or "-lz?-").
  const bool lha =
      head[2] == '-' && head[3] == 'l' && (head[4] == 'h' || head[4] == 'z') && head[6] == '-';
  return zip || lha;
}

ArchiveListing list_archive(const std::filesystem::path& file) {
  OpenArchive archive(file);
  ArchiveListing listing;
  archive_entry* entry = nullptr;
  for (std::size_t index = 0;; ++index) {
    if (index == kMaxArchiveEntries) {
      listing.problems.push_back(in_quotes(archive.name()) + " has more than " +
                                 std::to_string(kMaxArchiveEntries) +
                                 " entries; the rest are left out");
      break;
    }
    const OpenArchive::Next next = archive.next(entry);
    if (next == OpenArchive::Next::end) break;
    if (next == OpenArchive::Next::damaged) {
      listing.problems.push_back(in_quotes(archive.name()) + " is damaged after " +
                                 std::to_string(index) + " entries: " + archive.error() +
                                 "; the rest are left out");
      break;
    }
    const ArchiveLibrary& lib = archive.lib();
    const bool regular = lib.archive_entry_filetype(entry) == AE_IFREG;
    // An entry without a stated size (a streamed one) may still be an intro: reading tells.
    const bool candidate = regular && (lib.archive_entry_size_is_set(entry) == 0 ||
                                       intro_sized(lib.archive_entry_size(entry)));
    if (candidate) {
      listing.candidates.push_back(ArchiveMember{
          index, entry_name(lib, entry, index),
          lib.archive_entry_size_is_set(entry) != 0 ? lib.archive_entry_size(entry) : -1});
    } else {
      ++listing.other_entries;
    }
  }
  return listing;
}

std::vector<std::uint8_t> read_archive_member(const std::filesystem::path& file,
                                              const ArchiveMember& member) {
  const std::string who = in_quotes(file.string() + ":" + member.name);
  ReadPlace& place = t_read_place;
  try {
    OpenArchive& archive = place.before(file, member.index);
    archive_entry* entry = nullptr;
    for (std::size_t index = place.next; index <= member.index && index < kMaxArchiveEntries;
         ++index) {
      const OpenArchive::Next next = archive.next(entry);
      place.next = index + 1;
      if (next != OpenArchive::Next::entry) {
        throw ArchiveError(
            who + " cannot be read: the archive " +
            (next == OpenArchive::Next::end ? "ends before it" : "is damaged: " + archive.error()));
      }
      if (index < member.index) continue;
      const ArchiveLibrary& lib = archive.lib();
      if (entry_name(lib, entry, index) != member.name) {
        throw ArchiveError(who + " cannot be read: the archive changed while it was read");
      }
      // One byte more than the largest image shows an entry that is longer than any intro.
      std::vector<std::uint8_t> bytes(image::kExecutableSize + 1);
      std::size_t got = 0;
      while (got < bytes.size()) {
        const la_ssize_t n =
            lib.archive_read_data(archive.handle(), bytes.data() + got, bytes.size() - got);
        if (n == 0) break;
        if (n < 0) throw ArchiveError(who + " cannot be read: " + archive.error());
        got += static_cast<std::size_t>(n);
      }
      if (got == bytes.size()) {
        throw ArchiveError(who + " unpacks to more bytes than any intro image; it is left out");
      }
      if (lib.archive_entry_size_is_set(entry) != 0 &&
          static_cast<std::int64_t>(got) != lib.archive_entry_size(entry)) {
        throw ArchiveError(who + " unpacks to " + std::to_string(got) + " bytes, not the " +
                           std::to_string(lib.archive_entry_size(entry)) +
                           " it states; the archive is damaged");
      }
      bytes.resize(got);
      return bytes;
    }
  } catch (...) {
    place.close();  // a fault leaves the archive at no known place
    throw;
  }
  place.close();
  throw ArchiveError(who + " is not in the archive");
}

std::optional<ArchiveMember> find_archive_member(const std::filesystem::path& file,
                                                 const std::string& name) {
  OpenArchive archive(file);
  archive_entry* entry = nullptr;
  for (std::size_t index = 0; index < kMaxArchiveEntries; ++index) {
    if (archive.next(entry) != OpenArchive::Next::entry) break;
    if (entry_name(archive.lib(), entry, index) == name) {
      const ArchiveLibrary& lib = archive.lib();
      return ArchiveMember{
          index, name,
          lib.archive_entry_size_is_set(entry) != 0 ? lib.archive_entry_size(entry) : -1};
    }
  }
  return std::nullopt;
}

}  // namespace vgaintro::collection
