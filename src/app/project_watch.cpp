#include "app/project_watch.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>

#include "app/exit_status.hpp"
#include "app/project_build_progress.hpp"
#include "app/watch_channel.hpp"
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
// The window looks for a new image at every frame, and every 1,024 retraces while it hurries
// through those it does not show: a window that has not answered in this time is taken as
// stuck (in the intro's own code, say) and replaced.
constexpr auto kHandOverTime = std::chrono::milliseconds(2000);
// Room in the control pipe for a whole message, where the system allows it: the watcher's write
// is then done at once, whatever the window is busy with.
constexpr int kControlPipeSize = 1 << 18;
// The answers kept unread at most; a report longer than this is no report of the window's.
constexpr std::size_t kLongestReport = 4096;
// The watcher's word to the playing process it starts (see WatchedPlayer).
constexpr const char* kProjectVariable = "VGAINTRO_WATCHED_PROJECT";
constexpr const char* kReportVariable = "VGAINTRO_WATCH_REPORT_FD";
constexpr const char* kControlVariable = "VGAINTRO_WATCH_CONTROL_FD";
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

// Waits until `fd` is ready for `events` (POLLIN, POLLOUT), but not past `deadline`: false when
// the time ran out first, or the wait failed or found the other end gone.
bool ready_by(int fd, short events, Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  pollfd p{fd, events, 0};
  return left > 0 && ::poll(&p, 1, static_cast<int>(left)) > 0 && (p.revents & events) != 0;
}

// One playing window: this program again, reading the first image from a pipe on standard input
// and each rebuilt one from a control pipe (see host/image_messages.hpp), which it answers on the
// report pipe (see app/watch_channel.hpp).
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
    report_text_.clear();
    // And the rebuilt images go on a third, whose read end only the child keeps open.
    int control_fds[2];
    if (::pipe2(control_fds, O_CLOEXEC) != 0) return false;
    const int child_control = ::fcntl(control_fds[0], F_DUPFD, 3);
    ::close(control_fds[0]);
    control_fd_ = control_fds[1];
    ::fcntl(control_fd_, F_SETPIPE_SZ, kControlPipeSize);
    ::fcntl(control_fd_, F_SETFL, ::fcntl(control_fd_, F_GETFL) | O_NONBLOCK);
    started_at_ = start_at;
    ::setenv(kReportVariable, std::to_string(child_report).c_str(), 1);
    ::setenv(kControlVariable, std::to_string(child_control).c_str(), 1);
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
    ::close(child_control);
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
    close_pipes();
    return WIFEXITED(status) ? WEXITSTATUS(status) : kExitRunFailure;
  }

  // Hands `image` to the playing window; the retrace it plays on from, or nothing when the
  // window did not take it in time (ended, stuck, or it refused the message).
  std::optional<std::uint64_t> hand_over(const image::IntroImage& image) {
    if (pid_ <= 0 || control_fd_ < 0 || report_fd_ < 0) return std::nullopt;
    const auto deadline = Clock::now() + kHandOverTime;
    if (!write_by(host::image_message(image), deadline)) return std::nullopt;
    while (true) {
      if (const auto answer = take_answer()) {
        if (!answer->starts_with(kSwappedWord)) return std::nullopt;
        const io::BoundedNumber n = io::parse_bounded_decimal(
            std::string_view(*answer).substr(kSwappedWord.size()), 0, run::kRetraceNumberLimit);
        if (!n.value) return std::nullopt;
        started_at_ = *n.value;
        return n.value;
      }
      if (!ready_by(report_fd_, POLLIN, deadline) || !read_some_report()) return std::nullopt;
    }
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
    close_pipes();
  }

  ~PlayerProcess() {
    stop();
    close_pipes();
  }

 private:
  // All of the message by `deadline`, or false. A window that has gone makes the write fail
  // rather than end the watcher by SIGPIPE.
  bool write_by(const std::vector<std::uint8_t>& message, Clock::time_point deadline) const {
    sigset_t pipe_signal;
    sigset_t previous;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
    std::size_t done = 0;
    while (done < message.size()) {
      const ssize_t n = ::write(control_fd_, message.data() + done, message.size() - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK) ||
          !ready_by(control_fd_, POLLOUT, deadline)) {
        break;
      }
    }
    // A SIGPIPE of a failed write is taken here, before the signal is let through again.
    const timespec no_wait{};
    while (::sigtimedwait(&pipe_signal, nullptr, &no_wait) > 0) {
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return done == message.size();
  }

  // Whatever the report pipe holds now (it has something, or has been closed); false at its end.
  bool read_some_report() {
    char buffer[256];
    const ssize_t n = ::read(report_fd_, buffer, sizeof buffer);
    if (n <= 0) return false;
    report_text_.append(buffer, static_cast<std::size_t>(n));
    if (report_text_.size() > kLongestReport) report_text_.erase(0, report_text_.size() / 2);
    return true;
  }

  // The first whole answer line ("swapped R" or "refused") in what was read, taken out of it.
  std::optional<std::string> take_answer() {
    std::size_t from = 0;
    for (std::size_t end; (end = report_text_.find('\n', from)) != std::string::npos;
         from = end + 1) {
      const std::string line = report_text_.substr(from, end - from);
      if (line.starts_with(kSwappedWord) || line + "\n" == kRefusedLine) {
        report_text_.erase(0, end + 1);
        return line;
      }
    }
    return std::nullopt;
  }

  // The process has ended, so its end of the pipe is closed: the reads do not wait. The last
  // "reached N" line tells.
  std::uint64_t read_report() {
    if (report_fd_ < 0) return 0;
    while (read_some_report()) {
    }
    const std::size_t at = report_text_.rfind(kReportWord);
    if (at == std::string::npos || (at > 0 && report_text_[at - 1] != '\n')) return 0;
    const std::size_t from = at + kReportWord.size();
    const io::BoundedNumber number = io::parse_bounded_decimal(
        std::string_view(report_text_).substr(from, report_text_.find('\n', from) - from), 0,
        run::kRetraceNumberLimit);
    return number.value.value_or(0);
  }
  void close_pipes() {
    if (report_fd_ >= 0) ::close(report_fd_);
    report_fd_ = -1;
    if (control_fd_ >= 0) ::close(control_fd_);
    control_fd_ = -1;
  }

  pid_t pid_ = -1;
  int report_fd_ = -1;
  int control_fd_ = -1;
  std::string report_text_;  // read from the report pipe and not yet taken
  std::uint64_t started_at_ = 0;
  std::uint64_t reached_ = 0;
};

}  // namespace

WatchedPlayer watched_player() {
  WatchedPlayer player;
  if (const char* project = std::getenv(kProjectVariable)) player.project = project;
  for (const auto& [variable, fd] : {std::pair{kReportVariable, &player.report_fd},
                                     std::pair{kControlVariable, &player.control_fd}}) {
    if (const char* text = std::getenv(variable)) {
      const io::BoundedNumber number = io::parse_bounded_decimal(text, 3, 1'000'000);
      if (number.value) *fd = static_cast<int>(*number.value);
    }
  }
  // Only this process was meant: a process it starts in turn is not watched.
  ::unsetenv(kProjectVariable);
  ::unsetenv(kReportVariable);
  ::unsetenv(kControlVariable);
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
  std::fprintf(stderr, "vgaintro: watching %zu files of '%s'; save one to see it rebuilt\n",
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
        // leaves the run as it is rather than starting it again.
        std::fputs("vgaintro: rebuilt; the image is the same, so the intro plays on\n", stderr);
        continue;
      }
      std::uint64_t again_at = 0;
      if (const auto swapped = player.hand_over(next.image)) {
        again_at = *swapped;
      } else {
        // The window closed meanwhile ends the watch as ever.
        if (const auto status = player.ended()) return *status;
        std::fputs("vgaintro: the window did not take the new image in time; it opens anew\n",
                   stderr);
        player.stop();
        again_at = player.reached();
        if (!player.start(next.image, window_arguments, again_at)) {
          std::fputs("vgaintro: cannot start the player process\n", stderr);
          return kExitRunFailure;
        }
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
