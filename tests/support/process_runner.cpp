/*
 * Runs a program to its end and returns its exit status or signal with what it wrote. Output goes
 * through temporary files rather than pipes, so a child that writes a lot cannot block while the
 * parent waits. Arguments, environment and paths are prepared before the fork, which leaves the
 * child nothing but system calls before execve.
 */
#include "process_runner.hpp"

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "shell_commands.hpp"

namespace vgaintro::testing {

namespace {

std::filesystem::path capture_file(const char* what) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / ("vgaintro-child-" + std::string(what) + ".XXXXXX"))
          .string();
  // mkstemp writes the chosen name into `pattern` and creates the file, which has to stay:
  // become_child opens its files without creating them.
  const int fd = ::mkstemp(pattern.data());
  if (fd >= 0) ::close(fd);
  return pattern;
}

// In the child, between fork and exec: only async-signal-safe calls and plain data.
[[noreturn]] void become_child(const std::vector<char*>& argv, const std::vector<char*>& env,
                               const ProcessOptions& options, const char* in_path,
                               const char* out_path, const char* err_path) {
  const int in = ::open(in_path, O_RDONLY);
  const int out = ::open(out_path, O_WRONLY | O_TRUNC);
  const int err = ::open(err_path, O_WRONLY | O_TRUNC);
  // Also reached when an output path given in the options does not exist yet.
  if (in < 0 || out < 0 || err < 0) ::_exit(125);
  ::dup2(in, 0);
  ::dup2(out, 1);
  ::dup2(err, 2);
  if (options.file_size_limit) {
    // Soft and hard limit are equal, so an unprivileged child cannot raise it again.
    const rlimit limit{*options.file_size_limit, *options.file_size_limit};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  if (options.user) {
    // The user changes last, because giving up root also gives up the right to change the groups.
    if (::setgroups(0, nullptr) != 0 || ::setgid(*options.user) != 0 ||
        ::setuid(*options.user) != 0) {
      ::_exit(126);
    }
  }
  ::alarm(options.timeout_seconds);
  ::execve(argv[0], argv.data(), env.data());
  ::_exit(127);
}

}  // namespace

ProcessResult run_process(const std::vector<std::string>& arguments,
                          const ProcessOptions& options) {
  const std::filesystem::path in_file = capture_file("in");  // empty: standard input ends at once
  const std::filesystem::path out_file = capture_file("out");
  const std::filesystem::path err_file = capture_file("err");
  // A child running as another user must be able to open the capture files.
  ::chmod(in_file.c_str(), 0644);
  ::chmod(out_file.c_str(), 0666);
  ::chmod(err_file.c_str(), 0666);
  const std::string out_path =
      options.stdout_path ? options.stdout_path->string() : out_file.string();
  const std::string err_path =
      options.stderr_path ? options.stderr_path->string() : err_file.string();
  // execve wants pointers to writable strings, hence the copy. `args` must not change once argv
  // points into it.
  std::vector<std::string> args = arguments;
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    bool keep = true;
    for (const std::string& name : options.unset_environment) {
      // The "=" makes the whole name count: unsetting HOME drops "HOME=/root" but keeps
      // "HOMEPATH=x".
      keep &= entry.rfind(name + "=", 0) != 0;
    }
    if (keep) environment.push_back(entry);
  }
  std::vector<char*> env;
  for (std::string& e : environment) env.push_back(e.data());
  env.push_back(nullptr);

  ProcessResult result;
  const pid_t child = ::fork();
  if (child == 0)
    become_child(argv, env, options, in_file.c_str(), out_path.c_str(), err_path.c_str());
  int raw = 0;
  if (child > 0) {
    // A signal to the parent can interrupt the wait, which is then simply taken up again.
    while (::waitpid(child, &raw, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(raw)) result.status = WEXITSTATUS(raw);
    // The alarm set before execve outlives it, so a timeout shows here as SIGALRM unless the
    // program handles that signal.
    if (WIFSIGNALED(raw)) result.signal = WTERMSIG(raw);
  }
  // Output sent to a path of the caller's is not read back, so `out` keeps its initial value.
  if (!options.stdout_path) result.out = file_contents(out_file);
  if (!options.stderr_path) result.err = file_contents(err_file);
  std::filesystem::remove(in_file);
  std::filesystem::remove(out_file);
  std::filesystem::remove(err_file);
  return result;
}

ProcessResult run_vgaintro(const std::vector<std::string>& arguments,
                           const ProcessOptions& options) {
  // execve does not search PATH, so this has to be the path of the binary.
  std::vector<std::string> argv{VGAINTRO_BINARY};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return run_process(argv, options);
}

}  // namespace vgaintro::testing
