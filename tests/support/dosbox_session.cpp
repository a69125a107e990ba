/*
 * Runs Xvfb and DOSBox as two child processes and drives the emulator from outside through shell
 * commands. The calls build on one another: start_display fills display_, start_dosbox needs it
 * and fills window_, and the calls that grab pixels, send keys or measure the window put both into
 * their commands. Waiting is done by polling with short sleeps, since window size, pixels and the
 * capture folder are what show the emulator's progress. The configuration, logs and captures lie
 * in the session's folder.
 */
#include "dosbox_session.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

#include "io/atomic_file.hpp"
#include "shell_commands.hpp"
#include "xvfb_display.hpp"

namespace vgaintro::testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A child process started with a command line and its output in a log; killed when the object
// goes.
class DosboxSession::Child {
 public:
  Child(std::vector<std::string> args, const std::vector<std::pair<std::string, std::string>>& env,
        const fs::path& log) {
    // Both sides go on from here: the child sees pid_ 0 and ends in execvp or _exit, so it does
    // not return into the test; the parent keeps the child's id. Exit status 127 is the shell's
    // convention for a command that could not be run.
    pid_ = fork();
    if (pid_ == 0) {
      for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
      const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out, STDOUT_FILENO);
      dup2(out, STDERR_FILENO);
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execvp(argv[0], argv.data());
      _exit(127);
    }
  }
  // A copy would kill and reap the same process a second time.
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    // Once status_ is set the process has been reaped and the system may give its id to another,
    // so the signal goes out only while it is unset. The waitpid after it keeps a zombie from
    // staying behind.
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  [[nodiscard]] pid_t pid() const { return pid_; }
  std::optional<int> wait_for_exit(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!status_ && std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        // A death by signal is folded into the same number as the shell does it: SIGKILL, 9, gives
        // 137.
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      } else {
        std::this_thread::sleep_for(20ms);
      }
    }
    // Empty when the limit ran out first; a status once found is kept, and later calls return it
    // without waiting.
    return status_;
  }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

namespace {

// No sound, no other devices, every emulated frame drawn (and so captured) at its own size.
constexpr const char* kConfig = R"([dosbox]
captures=CAPTURES
[sdl]
fullscreen=false
output=surface
[render]
frameskip=0
aspect=false
scaler=none
[cpu]
core=normal
cycles=fixed CYCLES
[mixer]
nosound=true
[speaker]
pcspeaker=false
tandy=off
disney=false
[sblaster]
sbtype=none
[gus]
gus=false
[midi]
mpu401=none
[serial]
serial1=disabled
serial2=disabled
[ipx]
ipx=false
[autoexec]
mount c DRIVE
c:
PROGRAM
exit
)";

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == '\n') s.pop_back();
  // Output of nothing but newlines becomes empty, which start_dosbox takes as no window found yet.
  return s;
}

}  // namespace

DosboxSession::DosboxSession(fs::path folder)
    : folder_(std::move(folder)), drive_c_(folder_ / "c"), captures_(folder_ / "capture") {
  fs::create_directories(drive_c_);
  fs::create_directories(captures_);
}

DosboxSession::~DosboxSession() {
  // The emulator is a client of the X server, so it goes first. The destructor stands here because
  // unique_ptr needs the complete Child to delete it.
  dosbox_.reset();
  xvfb_.reset();
}

std::string DosboxSession::missing_program() {
  for (const auto& [program, package] : {std::pair{"dosbox", "dosbox"},
                                         {"Xvfb", "xvfb"},
                                         {"xdotool", "xdotool"},
                                         {"import", "imagemagick"}}) {
    if (!have_program(program)) {
      return std::string(program) + " is not installed (Debian package " + package + ")";
    }
  }
  return "";
}

bool DosboxSession::start_display() {
  int fds[2];
  // The pipe must exist before the fork inside Child, so that the server inherits the end named on
  // its command line.
  if (pipe(fds) != 0) return false;
  xvfb_ = std::make_unique<Child>(xvfb_command(fds[1], "640x480x24"),
                                  std::vector<std::pair<std::string, std::string>>{},
                                  folder_ / "xvfb.log");
  // While this process held the write end too, a read of the pipe could not meet end of file even
  // after the server had died.
  close(fds[1]);
  display_ = read_xvfb_display(fds[0]);
  return !display_.empty();
}

bool DosboxSession::start_dosbox(const std::string& program, int cycles) {
  std::string config = kConfig;
  for (const auto& [name, value] : {std::pair{std::string("CAPTURES"), captures_.string()},
                                    {"CYCLES", std::to_string(cycles)},
                                    {"DRIVE", drive_c_.string()},
                                    {"PROGRAM", program}}) {
    // The search is case-sensitive, so in "cycles=fixed CYCLES" it passes the key and replaces the
    // last word. `program` may hold several lines, which then become several autoexec lines.
    config.replace(config.find(name), name.size(), value);
  }
  // A write that fails throws: DOSBox without its settings would pass for one that cannot start.
  io::write_file(folder_ / "dosbox.conf",
                 {reinterpret_cast<const std::uint8_t*>(config.data()), config.size()});
  dosbox_ = std::make_unique<Child>(
      std::vector<std::string>{"dosbox", "-conf", (folder_ / "dosbox.conf").string(), "-noconsole"},
      std::vector<std::pair<std::string, std::string>>{
          {"DISPLAY", display_}, {"HOME", folder_.string()}, {"SDL_VIDEODRIVER", "x11"}},
      folder_ / "dosbox.log");
  // Forgets the window of an earlier start, which would otherwise end the loop at once.
  window_.clear();
  for (int i = 0; i < 200 && window_.empty() && !dosbox_->wait_for_exit(0ms); ++i) {
    window_ = trimmed(command_output(
        with_display("xdotool search --pid " + std::to_string(dosbox_->pid()) + " | tail -1")));
    if (window_.empty()) std::this_thread::sleep_for(50ms);
  }
  return !window_.empty();
}

bool DosboxSession::wait_for_mode13h() const {
  for (int i = 0; i < 100; ++i) {
    const std::string geometry = trimmed(command_output(
        with_display("xdotool getwindowgeometry " + window_ + " | awk '/Geometry/ {print $2}'")));
    // The configuration sets no scaler and no aspect correction, so the window's size follows the
    // emulated mode.
    if (geometry == "320x200") return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

std::string DosboxSession::grab() const {
  // Raw bytes without a header, three to a pixel: a 320 x 200 window gives 192000. The size itself
  // is not in the data.
  return command_output(with_display("import -window " + window_ + " -depth 8 rgb:-"));
}

bool DosboxSession::wait_for_shell() const {
  // The splash is an orange field with the emulator's logo, shaded, that fades to black; the
  // shell's text is drawn in the text mode's sixteen colours alone, each component one of four
  // levels.
  const auto shows_shell = [](const std::string& rgb) {
    // Stays false for a black picture and for an empty one from a failed grab, so neither passes
    // for the shell.
    bool text = false;
    for (const char c : rgb) {
      const auto level = static_cast<std::uint8_t>(c);
      // One byte off the four levels rules the picture out: a shade such as 0xA8 is enough.
      if (level != 0 && level != 0x55 && level != 0xAA && level != 0xFF) return false;
      text = text || level != 0;
    }
    return text;
  };
  // The picture returned may be just the last one before time ran out, so it is tested again.
  return shows_shell(wait_for_picture(shows_shell, 10s));
}

std::string DosboxSession::wait_for_picture(const std::function<bool(const std::string&)>& shows,
                                            std::chrono::seconds limit) const {
  const auto end = std::chrono::steady_clock::now() + limit;
  // Grabs before looking at the clock, so even a limit of zero yields a picture.
  std::string rgb = grab();
  while (!shows(rgb) && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(100ms);
    rgb = grab();
  }
  return rgb;
}

bool DosboxSession::start_capture() const {
  if (!wait_for_shell()) return false;
  key("ctrl+alt+F5");
  for (int i = 0; i < 200; ++i) {
    // Any entry ends the wait, so the capture folder has to be empty before the call.
    if (!fs::is_empty(captures_)) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

void DosboxSession::key(const std::string& keys) const {
  // `keys` reaches the shell unquoted, so "a b" sends two keys one after the other.
  command_output(with_display("xdotool key --window " + window_ + " " + keys));
}

std::optional<int> DosboxSession::wait_for_exit(std::chrono::milliseconds limit) {
  // An empty result therefore means either that DOSBox was not started or that it is still
  // running.
  if (!dosbox_) return std::nullopt;
  return dosbox_->wait_for_exit(limit);
}

std::string DosboxSession::log() const { return file_contents(folder_ / "dosbox.log"); }

std::string DosboxSession::with_display(const std::string& command) const {
  // In a pipeline the assignment covers the first command alone, so the program that needs the
  // display has to come first.
  return "DISPLAY=" + display_ + " " + command + " 2>>" + (folder_ / "x.log").string();
}

}  // namespace vgaintro::testing
