#include "app/project_watch.hpp"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <thread>

#include "app/exit_status.hpp"
#include "authoring/project_builder.hpp"
#include "image/executable_form.hpp"

namespace vgaintro::app {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPollInterval = std::chrono::milliseconds(50);
// A save often writes a file in several steps: wait until the files stand still this long.
constexpr auto kSettleTime = std::chrono::milliseconds(40);
constexpr auto kStopGrace = std::chrono::milliseconds(1500);

struct FileStamp {
  std::filesystem::file_time_type time{};
  std::uintmax_t size = 0;
  bool exists = false;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

std::vector<FileStamp> stamps(const std::vector<std::filesystem::path>& files) {
  std::vector<FileStamp> out;
  for (const auto& f : files) {
    std::error_code error;
    FileStamp s;
    s.time = std::filesystem::last_write_time(f, error);
    s.exists = !error;
    s.size = s.exists ? std::filesystem::file_size(f, error) : 0;
    out.push_back(s);
  }
  return out;
}

// One playing window: this program again, reading the image from a pipe on standard input.
class PlayerProcess {
 public:
  bool start(const image::IntroImage& image, const std::vector<std::string>& window_arguments) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return false;
    const std::vector<std::uint8_t> bytes = image::to_executable_form(image);
    std::vector<std::string> args = {"vgaintro", "play", "-"};
    args.insert(args.end(), window_arguments.begin(), window_arguments.end());
    // Everything the child needs is made before the fork: after it, only exec-safe calls.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      // The window goes when the watcher goes, however it ends.
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      ::dup2(pipe_fds[0], STDIN_FILENO);
      ::close(pipe_fds[0]);
      ::close(pipe_fds[1]);
      ::execv("/proc/self/exe", argv.data());
      std::_Exit(kExitRunFailure);
    }
    ::close(pipe_fds[0]);
    // The image is smaller than a pipe buffer of most systems, but write it whole in any case.
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(pipe_fds[1], bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::close(pipe_fds[1]);
    return true;
  }

  // The exit status once the process has ended by itself.
  std::optional<int> ended() {
    if (pid_ <= 0) return std::nullopt;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return std::nullopt;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : kExitRunFailure;
  }

  // Asks the window to close (SDL turns SIGTERM into a quit), then insists.
  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    const auto deadline = Clock::now() + kStopGrace;
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (Clock::now() > deadline) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_ = -1;
  }

  ~PlayerProcess() { stop(); }

 private:
  pid_t pid_ = -1;
};

}  // namespace

int play_watching(const std::string& project, const std::vector<std::string>& window_arguments) {
  authoring::BuiltProject built;
  try {
    built = authoring::build_project(project, {});
  } catch (const authoring::BuildError& e) {
    std::fprintf(stderr, "vgaintro: %s\n", e.what());
    return kExitBadInput;
  }
  std::vector<std::filesystem::path> watched = built.inputs;
  std::vector<FileStamp> seen = stamps(watched);
  PlayerProcess player;
  if (!player.start(built.image, window_arguments)) {
    std::fputs("vgaintro: cannot start the player process\n", stderr);
    return kExitRunFailure;
  }
  std::fprintf(stderr, "vgaintro: watching %zu files of '%s'; save one to restart the intro\n",
               watched.size(), project.c_str());
  while (true) {
    std::this_thread::sleep_for(kPollInterval);
    if (const auto status = player.ended()) return *status;
    std::vector<FileStamp> now = stamps(watched);
    if (now == seen) continue;
    // Let the save finish before reading the files.
    do {
      seen = now;
      std::this_thread::sleep_for(kSettleTime);
      now = stamps(watched);
    } while (now != seen);
    try {
      authoring::BuiltProject next = authoring::build_project(project, {});
      for (const std::string& w : next.warnings) std::fprintf(stderr, "vgaintro: %s\n", w.c_str());
      watched = next.inputs;
      seen = stamps(watched);
      player.stop();
      if (!player.start(next.image, window_arguments)) {
        std::fputs("vgaintro: cannot start the player process\n", stderr);
        return kExitRunFailure;
      }
      std::fputs("vgaintro: rebuilt; the intro starts again\n", stderr);
    } catch (const authoring::BuildError& e) {
      // The files named by a broken intro.toml are still the ones of the last good build.
      std::fprintf(stderr, "vgaintro: %s\nvgaintro: the last good build keeps playing\n", e.what());
    }
  }
}

}  // namespace vgaintro::app
