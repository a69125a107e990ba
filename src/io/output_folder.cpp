#include "io/output_folder.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "io/atomic_file.hpp"

namespace vgaintro::io {

namespace {

std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

// The target without the slashes that make it name a folder ("frames/" is "frames").
std::filesystem::path without_trailing_slash(std::filesystem::path target) {
  // Each turn drops a slash, so the loop ends within the name's length; "/" stays.
  while (!target.has_filename() && target.has_parent_path() && target != target.parent_path()) {
    target = target.parent_path();
  }
  return target;
}

// The first part of `folder`, from its start, that exists and is no folder (a file where a
// folder should be), or nothing.
std::optional<std::filesystem::path> part_that_is_no_folder(const std::filesystem::path& folder) {
  std::filesystem::path part;
  for (const std::filesystem::path& name : folder) {  // as many turns as the path has parts
    part /= name;
    struct stat status {};
    if (::stat(part.c_str(), &status) != 0) return std::nullopt;
    if (!S_ISDIR(status.st_mode)) return part;
  }
  return std::nullopt;
}

}  // namespace

std::filesystem::path folder_of(const std::filesystem::path& target) {
  return without_trailing_slash(target).parent_path();
}

std::optional<std::string> missing_folder(const std::filesystem::path& target) {
  if (target == "-") return std::nullopt;
  const std::filesystem::path named = without_trailing_slash(target);
  const std::filesystem::path folder = named.parent_path();
  if (folder.empty()) return std::nullopt;
  struct stat status {};
  if (::stat(folder.c_str(), &status) != 0) {
    const int error = errno;
    return write_failure(named.string(), error);
  }
  if (!S_ISDIR(status.st_mode)) return write_failure(named.string(), ENOTDIR);
  return std::nullopt;
}

void make_folder_for(const std::filesystem::path& target) {
  const std::filesystem::path folder = folder_of(target);
  if (!folder.empty()) make_folder(folder);
}

void make_folder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (!error) return;
  const std::string message = "the folder " + quoted(folder) + " cannot be made: ";
  if (const auto part = part_that_is_no_folder(folder)) {
    throw WriteError(message + quoted(*part) +
                     " is a file, not a folder (rename it, or write elsewhere)");
  }
  const int error_number = error.value();
  const std::string advice = place_advice(error_number);
  throw WriteError(message + std::strerror(error_number) +
                   (advice.empty() ? std::string(" (write elsewhere)") : advice));
}

}  // namespace vgaintro::io
