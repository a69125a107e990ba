/*
 * Turns a file name written in a project into that file's bytes, or into a phrase saying why it
 * cannot be read. read_project_file joins the name to the project folder, follows its symbolic
 * links, has outside_fault compare the result with the readable folders, and only then opens it.
 * Type and size are taken from the open descriptor, not from the path, so they describe the very
 * file that is read. Failures come back in the result's fault and are not thrown.
 */
#include "authoring/project_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "io/input_files.hpp"
#include "io/path_within.hpp"
#include "io/read_fully.hpp"

namespace vgaintro::authoring {

namespace {

namespace fs = std::filesystem;

// Gives nullopt for a path that does not exist or cannot be followed, so callers can simply leave
// such a folder out.
std::optional<fs::path> resolved(const fs::path& path) {
  std::error_code error;
  fs::path real = fs::canonical(path, error);
  if (error) return std::nullopt;
  return real;
}

// Closes a descriptor on every way out.
struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::string file_kind(unsigned mode) {
  // The last answer also covers a regular file's mode, so call this only once S_ISREG has failed.
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO (named pipe)";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a regular file";
}

std::vector<fs::path> system_font_folders() {
  std::vector<fs::path> folders = {"/usr/share/fonts", "/usr/local/share/fonts",
                                   "/usr/share/consolefonts", "/usr/share/kbd/consolefonts"};
  // Testing for a leading slash skips an empty value as well as a relative one, which would
  // otherwise depend on the current directory.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data == '/') {
    folders.push_back(fs::path(data) / "fonts");
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') {
    folders.push_back(fs::path(home) / ".local/share/fonts");
    folders.push_back(fs::path(home) / ".fonts");
  }
  std::vector<fs::path> existing;
  for (const fs::path& f : folders) {
    // Links are followed here too, because outside_fault compares these folders with a path that
    // has none left.
    if (auto real = resolved(f)) existing.push_back(*real);
  }
  return existing;
}

std::optional<std::string> outside_fault(const ReadableFolders& folders, const fs::path& real,
                                         FileRole role) {
  std::vector<fs::path> readable;
  if (auto folder = resolved(folders.project.empty() ? fs::path(".") : folders.project))
    readable.push_back(*folder);
  for (const fs::path& allowed : folders.allowed) {
    if (auto folder = resolved(allowed)) readable.push_back(*folder);
  }
  // The role decides: a file in a system font folder passes as a font but is refused as a picture,
  // unless its folder is allowed.
  if (role == FileRole::font) {
    for (const fs::path& f : system_font_folders()) readable.push_back(f);
  }
  for (const fs::path& folder : readable) {
    if (io::lies_in(real, folder)) return std::nullopt;
  }
  std::string fault = "is '" + real.string() + "', outside the project folder" +
                      (role == FileRole::font ? " and the system's font folders" : "") +
                      "; copy it into the folder";
  if (!folders.allowing_command.empty()) {
    // Suggests the folder, not the file: for /home/u/art/a.png the option is shown with
    // '/home/u/art'.
    fault += ", or run '" + folders.allowing_command + "' with --allow-outside '" +
             real.parent_path().string() + "' if the project may read there";
  }
  return fault;
}

ProjectFileRead read_project_file(const ReadableFolders& folders, const std::string& name,
                                  FileRole role, std::size_t max_bytes) {
  ProjectFileRead out;
  // Returns a copy of out, so whatever was set before the call, such as outside, reaches the
  // caller with the fault.
  const auto fail = [&](std::string fault) {
    out.fault = std::move(fault);
    return out;
  };
  // The system calls take C strings, which would end at the NUL and name a different file.
  if (name.find('\0') != std::string::npos) {
    return fail("holds a NUL byte (\\u0000), which no file name can hold; remove it");
  }
  const fs::path given(name);
  const fs::path project = folders.project.empty() ? fs::path(".") : folders.project;
  const fs::path path = given.is_absolute() ? given : project / given;
  std::error_code error;
  const fs::path real = fs::canonical(path, error);
  if (error) {
    if (error == std::errc::no_such_file_or_directory) {
      return fail("is not a file (no such file); name a file of the project folder");
    }
    return fail("cannot be read: " + error.message());
  }
  if (auto fault = outside_fault(folders, real, role)) {
    out.outside = true;
    return fail(*fault);
  }
  // Without waiting: opening a FIFO for reading would otherwise wait for a writer.
  Descriptor file{::open(real.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY)};
  if (file.fd < 0) return fail("cannot be read: " + std::string(std::strerror(errno)));
  struct stat status {};
  if (::fstat(file.fd, &status) != 0) {
    return fail("cannot be read: " + std::string(std::strerror(errno)));
  }
  if (!S_ISREG(status.st_mode)) {
    return fail("is " + file_kind(status.st_mode) + ", not a file; name a file of the project " +
                "folder");
  }
  io::note_input_file(file.fd, path.string());
  // A file of exactly max_bytes is still accepted; the check comes before the buffer is sized, so
  // an oversized file costs no memory.
  if (static_cast<std::uintmax_t>(status.st_size) > max_bytes) {
    return fail("is larger than " + std::to_string(max_bytes) +
                " bytes, far too large for what it is meant to hold");
  }
  // The size fstat gave: a file that grows meanwhile is cut off there.
  out.bytes.resize(static_cast<std::size_t>(status.st_size));
  const io::FullRead read = io::read_fully(file.fd, std::as_writable_bytes(std::span(out.bytes)));
  if (read.error != 0) return fail("cannot be read: " + std::string(std::strerror(read.error)));
  // Drops the unfilled zeros at the end when the file gave fewer bytes than fstat reported.
  out.bytes.resize(read.filled);
  return out;
}

}  // namespace vgaintro::authoring
