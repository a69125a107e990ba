#include "app/project_watch.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

#include "app/exit_status.hpp"
#include "app/project_build_progress.hpp"
#include "authoring/project_builder.hpp"
#include "image/executable_form.hpp"
#include "io/decimal_number.hpp"
#include "io/settled_changes.hpp"
#include "run/key_script.hpp"

namespace vgaintro::app {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPollInterval = std::chrono::milliseconds(50);
// A save often writes a file in several steps (truncated and then written, written in pieces,
// replaced by a renamed copy): a build waits until the files have stood still this long. An
// editor's steps follow each other within a few milliseconds, a slow one's within tens, while
// a restart this soon after the save still feels immediate.
constexpr auto kQuietTime = std::chrono::milliseconds(200);
constexpr auto kStopGrace = std::chrono::milliseconds(1500);
// The watcher's word to the playing process it starts (see WatchedPlayer).
constexpr const char* kProjectVariable = "VGAINTRO_WATCHED_PROJECT";
constexpr const char* kReportVariable = "VGAINTRO_WATCH_REPORT_FD";
constexpr std::string_view kReportWord = "reached ";

// The stamps of `files` as a build read them: those it watched already as they were seen before
// the build (a change since then is one to build), the others as they are now.
std::vector<io::FileStamp> stamps_as_read(const std::vector<std::filesystem::path>& files,
                                          const std::vector<std::filesystem::path>& before,
                                          const std::vector<io::FileStamp>& seen) {
  std::vector<io::FileStamp> out = io::file_stamps(files);
  for (std::size_t i = 0; i < files.size(); ++i) {
    const auto at = std::find(before.begin(), before.end(), files[i]);
    if (at != before.end()) out[i] = seen[static_cast<std::size_t>(at - before.begin())];
  }
  return out;
}

// One playing window: this program again, reading the image from a pipe on standard input.
class PlayerProcess {
 public:
  bool start(const image::IntroImage& image, const std::vector<std::string>& window_arguments,
             std::uint64_t start_at) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return false;
    // The report comes back on a pipe of its own, whose write end only the child keeps open.
    int report_fds[2];
    if (::pipe2(report_fds, O_CLOEXEC) != 0) return false;
    const int child_report = ::fcntl(report_fds[1], F_DUPFD, 3);
    ::close(report_fds[1]);
    report_fd_ = report_fds[0];
    started_at_ = start_at;
    ::setenv(kReportVariable, std::to_string(child_report).c_str(), 1);
    const std::vector<std::uint8_t> bytes = image::to_executable_form(image);
    std::vector<std::string> args = {"vgaintro", "play", "-", "--start-at",
                                     std::to_string(start_at)};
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
    ::close(child_report);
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
    close_report();
    return WIFEXITED(status) ? WEXITSTATUS(status) : kExitRunFailure;
  }

  // The retrace the stopped process had reached: what it reported, and at least where it
  // started (a process stopped before it could say more).
  [[nodiscard]] std::uint64_t reached() const { return reached_; }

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
    reached_ = std::max(started_at_, read_report());
    close_report();
  }

  ~PlayerProcess() {
    stop();
    close_report();
  }

 private:
  // The process has ended, so its end of the pipe is closed: the read does not wait.
  std::uint64_t read_report() const {
    if (report_fd_ < 0) return 0;
    std::string text;
    char buffer[64];
    ssize_t n = 0;
    while (text.size() < 256 && (n = ::read(report_fd_, buffer, sizeof buffer)) > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
    }
    if (text.rfind(kReportWord, 0) != 0) return 0;
    const io::BoundedNumber number = io::parse_bounded_decimal(
        text.substr(kReportWord.size(), text.find('\n') - kReportWord.size()), 0,
        run::kRetraceNumberLimit);
    return number.value.value_or(0);
  }
  void close_report() {
    if (report_fd_ >= 0) ::close(report_fd_);
    report_fd_ = -1;
  }

  pid_t pid_ = -1;
  int report_fd_ = -1;
  std::uint64_t started_at_ = 0;
  std::uint64_t reached_ = 0;
};

}  // namespace

WatchedPlayer watched_player() {
  WatchedPlayer player;
  if (const char* project = std::getenv(kProjectVariable)) player.project = project;
  if (const char* fd = std::getenv(kReportVariable)) {
    const io::BoundedNumber number = io::parse_bounded_decimal(fd, 3, 1'000'000);
    if (number.value) player.report_fd = static_cast<int>(*number.value);
  }
  // Only this process was meant: a process it starts in turn is not watched.
  ::unsetenv(kProjectVariable);
  ::unsetenv(kReportVariable);
  return player;
}

void report_retrace_reached(const WatchedPlayer& player, std::uint64_t retrace) {
  if (player.report_fd < 0) return;
  const std::string text = std::string(kReportWord) + std::to_string(retrace) + "\n";
  // One short write to a pipe; a watcher that has gone away is no fault of the player's.
  [[maybe_unused]] const ssize_t n = ::write(player.report_fd, text.data(), text.size());
  ::close(player.report_fd);
}

int play_watching(const std::string& project, const authoring::BuildOptions& build,
                  const std::vector<std::string>& window_arguments, std::uint64_t start_at) {
  authoring::BuiltProject built;
  try {
    built = build_project_showing_progress(project, build);
  } catch (const authoring::BuildError& e) {
    std::fprintf(stderr, "vgaintro: %s\n", e.what());
    return kExitBadInput;
  }
  // Said for the first build as for each rebuild: a limit kept with --allow-out-of-limits.
  for (const std::string& w : built.warnings) std::fprintf(stderr, "vgaintro: %s\n", w.c_str());
  std::vector<std::filesystem::path> watched = built.inputs;
  io::SettledChanges changes(kQuietTime, io::file_stamps(watched));
  // The window's title names the project.
  ::setenv(kProjectVariable, std::filesystem::path(project).lexically_normal().string().c_str(), 1);
  PlayerProcess player;
  if (!player.start(built.image, window_arguments, start_at)) {
    std::fputs("vgaintro: cannot start the player process\n", stderr);
    return kExitRunFailure;
  }
  image::IntroImage playing = built.image;
  std::fprintf(stderr, "vgaintro: watching %zu files of '%s'; save one to restart the intro\n",
               watched.size(), project.c_str());
  while (true) {
    std::this_thread::sleep_for(kPollInterval);
    if (const auto status = player.ended()) return *status;
    const std::vector<io::FileStamp> seen = io::file_stamps(watched);
    if (!changes.settled(seen, Clock::now())) continue;
    // A file that changes while the build reads it may have been read half written: such a
    // build, good or bad, is dropped, and the next one waits for the files to settle again.
    try {
      authoring::BuiltProject next = build_project_showing_progress(project, build);
      if (io::file_stamps(watched) != seen) continue;
      for (const std::string& w : next.warnings) std::fprintf(stderr, "vgaintro: %s\n", w.c_str());
      changes.read_as(stamps_as_read(next.inputs, watched, seen));
      watched = next.inputs;
      if (next.image == playing) {
        // A save that changes nothing of the image (a comment, the same bytes written again)
        // leaves the window as it is rather than closing and opening it.
        std::fputs("vgaintro: rebuilt; the image is the same, so the intro plays on\n", stderr);
        continue;
      }
      player.stop();
      const std::uint64_t again_at = player.reached();
      if (!player.start(next.image, window_arguments, again_at)) {
        std::fputs("vgaintro: cannot start the player process\n", stderr);
        return kExitRunFailure;
      }
      playing = next.image;
      std::fprintf(stderr, "vgaintro: rebuilt; the intro goes on from retrace %llu\n",
                   static_cast<unsigned long long>(again_at));
    } catch (const authoring::BuildError& e) {
      if (io::file_stamps(watched) != seen) continue;
      // The files named by a broken intro.toml are still the ones of the last good build.
      changes.read_as(seen);
      std::fprintf(stderr, "vgaintro: %s\nvgaintro: the last good build keeps playing\n", e.what());
    }
  }
}

}  // namespace vgaintro::app
