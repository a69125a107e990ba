/*
 * Keeps a process-wide table of regular files read as input, keyed by device and inode, and words
 * the refusal when an output would land on one. note_input_file() fills it once the guard flag is
 * set. output_over_input() looks targets up under the same mutex.
 */
#include "io/input_files.hpp"

#include <sys/stat.h>

#include <atomic>
#include <map>
#include <mutex>
#include <utility>

namespace vgaintro::io {

namespace {

// Inputs are noted from the worker threads of the batch commands.
std::mutex& inputs_mutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<std::pair<dev_t, ino_t>, std::string>& inputs() {
  static std::map<std::pair<dev_t, ino_t>, std::string> files;
  return files;
}

std::atomic<bool> guarding{false};

}  // namespace

void guard_inputs_from_outputs() { guarding.store(true); }

void note_input_file(int fd, const std::string& name) {
  if (!guarding.load()) return;
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return;
  const std::lock_guard lock(inputs_mutex());
  // A file noted twice keeps its first name, since emplace does not overwrite.
  inputs().emplace(std::pair{status.st_dev, status.st_ino}, name);
}

std::optional<std::string> output_over_input(const std::filesystem::path& target) {
  struct stat status {};
  // stat follows symbolic links, so a link to an input yields the input's own inode.
  if (::stat(target.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  std::string input;
  {
    const std::lock_guard lock(inputs_mutex());
    const auto found = inputs().find({status.st_dev, status.st_ino});
    if (found == inputs().end()) return std::nullopt;
    input = found->second;
  }
  const std::string as = input == target.string() ? "" : " (as '" + input + "')";
  return "'" + target.string() + "' is an input of this command" + as +
         "; writing over it would destroy it, so write the output elsewhere";
}

}  // namespace vgaintro::io
