// Runs the built vgaintro (or any program) as a child process, without a shell: standard output
// and standard error caught, optionally as another user (the tests run as root, where
// permissions never refuse anything) or with a limit on the size of files it writes.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vgaintro::testing {

inline constexpr uid_t kNobody = 65534;

struct ProcessOptions {
  std::optional<uid_t> user;  // setgid/setuid to it before exec
  std::optional<std::filesystem::path>
      stdout_path;  // standard output goes here (e.g. a full device)
  std::optional<std::filesystem::path> stderr_path;  // standard error goes here (e.g. a terminal)
  std::optional<unsigned long> file_size_limit;      // RLIMIT_FSIZE in bytes: SIGXFSZ beyond it
  unsigned timeout_seconds = 30;  // a child still running then is killed (SIGALRM): never hang
  std::vector<std::string> unset_environment = {"DISPLAY", "WAYLAND_DISPLAY"};
};

struct ProcessResult {
  int status = -1;  // the exit status, or -1 when a signal ended the child
  int signal = 0;   // the signal that ended it
  std::string out;  // empty when stdout_path was given
  std::string err;  // empty when stderr_path was given
};

ProcessResult run_process(const std::vector<std::string>& argv, const ProcessOptions& options = {});

// run_process with the built vgaintro as argv[0].
ProcessResult run_vgaintro(const std::vector<std::string>& arguments,
                           const ProcessOptions& options = {});

}  // namespace vgaintro::testing
