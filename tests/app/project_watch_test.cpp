// play DIR --watch on a virtual X server: the window starts where it is told, a save goes on at
// the retrace it had reached in the same window, a failed build leaves it playing, the window
// options reach the playing process (its title names the project, F12 writes into
// --screenshot-dir), every rebuild takes the project options (--allow-outside,
// --allow-out-of-limits) of the first, and the window survives whatever comes down its pipe.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <span>
#include <string>
#include <thread>
#include <utility>

#include "picture_files.hpp"
#include "process_runner.hpp"
#include "shell_commands.hpp"
#include "temp_dir.hpp"
#include "xvfb_display.hpp"

namespace vgaintro::app {
namespace {

namespace fs = std::filesystem;

// A program started with fork and exec, its standard error on a pipe, its standard output into
// `output` (in the test's own folder); killed at the end.
class Child {
 public:
  Child(const std::vector<std::string>& argv, const std::string& display, const fs::path& output) {
    int err[2];
    if (pipe(err) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
      unsetenv("WAYLAND_DISPLAY");
      unsetenv("SDL_VIDEODRIVER");
      const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out, STDOUT_FILENO);
      dup2(err[1], STDERR_FILENO);
      close(err[0]);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execvp(args[0], args.data());
      _exit(127);
    }
    close(err[1]);
    err_ = err[0];
  }
  ~Child() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (err_ >= 0) close(err_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Reads standard error until `pattern` matches what came since the last match (waiting up
  // to 30 s); the match, or empty.
  std::smatch wait_for(const std::regex& pattern) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::smatch match;
    while (!std::regex_search(unread_, match, pattern)) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd p{err_, POLLIN, 0};
      if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return {};
      char buffer[4096];
      const ssize_t n = read(err_, buffer, sizeof buffer);
      if (n <= 0) return {};
      unread_.append(buffer, static_cast<std::size_t>(n));
      all_.append(buffer, static_cast<std::size_t>(n));
    }
    // The match returned points into text of its own, kept until the next call: `unread_` is
    // overwritten with what follows the match, which would change its groups under it.
    matched_ = unread_;
    unread_ = match.suffix().str();
    std::regex_search(matched_, match, pattern);
    return match;
  }
  [[nodiscard]] const std::string& everything() const { return all_; }
  [[nodiscard]] pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int err_ = -1;
  std::string unread_, matched_, all_;
};

class Xvfb {
 public:
  Xvfb() {
    if (!testing::have_program("Xvfb") || !testing::have_program("xdotool")) {
      skip_reason_ = "Xvfb or xdotool is not installed (Debian packages xvfb, xdotool)";
      return;
    }
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const int null_err = open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(null_err, STDERR_FILENO);
      testing::exec_xvfb(fds[1], "1280x1024x24");
    }
    close(fds[1]);
    display_ = testing::read_xvfb_display(fds[0]);
    if (display_.empty()) skip_reason_ = "Xvfb did not start: " + testing::file_contents(log_);
  }
  ~Xvfb() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    fs::remove(log_);
  }
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  [[nodiscard]] const std::string& display() const { return display_; }
  [[nodiscard]] const std::string& skip_reason() const { return skip_reason_; }

 private:
  fs::path log_ = fs::temp_directory_path() / ("vgaintro-watch-xvfb-" + std::to_string(getpid()));
  pid_t pid_ = -1;
  std::string display_;
  std::string skip_reason_;
};

void append(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::app) << text;
}

std::string x_command(const Xvfb& x, const std::string& command) {
  return "DISPLAY=" + x.display() + " " + command;
}

// The process that owns the window, as xdotool tells it (empty: no such window).
std::string window_owner(const Xvfb& x, const std::string& window) {
  return testing::command_output(x_command(x, "xdotool getwindowpid " + window));
}

// `file` saved with its first `from` made `to`; false when it holds no `from`.
bool replace_in_file(const fs::path& file, const std::string& from, const std::string& to) {
  std::string text = testing::file_contents(file);
  const std::size_t at = text.find(from);
  if (at == std::string::npos) return false;
  text.replace(at, from.size(), to);
  std::ofstream(file) << text;
  return true;
}

// The project's windows by their title, one id a line.
std::string project_windows(const Xvfb& x) {
  return testing::command_output(
      x_command(x, "timeout 20 xdotool search --sync --onlyvisible --name 'vgaintro - project'"));
}

// How many of the window's pixels are magenta, as far as `import` can tell (-1: no picture).
long magenta_pixels(const Xvfb& x, const std::string& window) {
  const std::string rgb = testing::command_output(
      x_command(x, "timeout 10 import -silent -window " + window + " -depth 8 rgb:-"));
  if (rgb.empty() || rgb.size() % 3 != 0) return -1;
  long count = 0;
  for (std::size_t i = 0; i < rgb.size(); i += 3) {
    const auto r = static_cast<std::uint8_t>(rgb[i]);
    const auto g = static_cast<std::uint8_t>(rgb[i + 1]);
    const auto b = static_cast<std::uint8_t>(rgb[i + 2]);
    count += r >= 200 && g <= 40 && b >= 200;
  }
  return count;
}

// The project's picture becomes one of magenta throughout.
void make_picture_magenta(const fs::path& project) {
  const std::array<std::array<std::uint8_t, 3>, 2> palette = {{{0, 0, 0}, {255, 0, 255}}};
  const std::vector<std::uint32_t> magenta(320 * 200, 1);
  const std::vector<std::uint8_t> bmp =
      testing::encode_bmp(320, 200, magenta, std::span(palette), {.bits = 8});
  std::ofstream(project / "magenta.bmp", std::ios::binary)
      .write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
  const fs::path settings = project / "intro.toml";
  ASSERT_TRUE(replace_in_file(settings, "\"picture.png\"", "\"magenta.bmp\""))
      << testing::file_contents(settings);
}

// Polls the window (up to 10 s) until `least` of its pixels are magenta; how many were at last.
long magenta_pixels_at_last(const Xvfb& x, const std::string& window, long least) {
  long shown = 0;
  for (int i = 0; i < 100 && shown >= 0 && shown < least; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    shown = magenta_pixels(x, window);
  }
  return shown;
}

// Without a display the watcher's player says so, suggesting the headless run of the project
// itself (not of the pipe the watcher feeds it through).
TEST(ProjectWatch, WithoutADisplaySuggestsTheHeadlessRunOfTheProject) {
  testing::TempDir dir;
  const std::string project = (dir / "intro").string();
  ASSERT_EQ(testing::run_vgaintro({"new", project}).status, 0);
  const auto r = testing::run_vgaintro({"play", project, "--watch"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("vgaintro: no display available"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("instead: vgaintro play " + project + " --headless"), std::string::npos)
      << r.err;
}

TEST(ProjectWatch, ASaveRestartsTheWindowWhereItWasAndABrokenBuildLeavesItPlaying) {
  const Xvfb x;
  if (!x.skip_reason().empty()) GTEST_SKIP() << x.skip_reason();
  const testing::TempDir dir;
  ASSERT_EQ(testing::run_vgaintro({"new", (dir / "intro").string()}).status, 0);
  fs::create_directory(dir / "shots");
  const fs::path previous = fs::current_path();
  fs::current_path(dir.path());
  Child watcher({VGAINTRO_BINARY, "play", "intro", "--watch", "--start-at", "300",
                 "--screenshot-dir", (dir / "shots").string(), "--scale", "1"},
                x.display(), dir / "watcher.out");
  fs::current_path(previous);
  ASSERT_FALSE(watcher.wait_for(std::regex("watching 5 files of 'intro'")).empty())
      << watcher.everything();

  // The window is there, named after the project; F12 in it writes into --screenshot-dir.
  const std::string window = testing::command_output(
      "DISPLAY=" + x.display() + " timeout 20 xdotool search --sync --onlyvisible --name " +
      "'vgaintro - project intro' | head -n 1");
  ASSERT_FALSE(window.empty()) << watcher.everything();
  std::system(("DISPLAY=" + x.display() + " xdotool windowfocus --sync " +
               window.substr(0, window.size() - 1) + " key F12")
                  .c_str());
  ASSERT_FALSE(watcher.wait_for(std::regex("vgaintro-[0-9-]+-retrace([0-9]+)\\.png")).empty())
      << watcher.everything();
  bool shot = false;
  for (const auto& entry : fs::directory_iterator(dir / "shots"))
    shot = shot || entry.is_regular_file();
  EXPECT_TRUE(shot);

  // A save: the intro goes on from where the window was, at least the retrace it started at.
  append(dir / "intro" / "message.txt", "More text.");
  const std::smatch rebuilt =
      watcher.wait_for(std::regex("rebuilt; the intro goes on from retrace ([0-9]+)"));
  ASSERT_FALSE(rebuilt.empty()) << watcher.everything();
  EXPECT_GE(std::stoull(rebuilt[1].str()), 300u);

  // A broken save: the error, and the window keeps playing.
  append(dir / "intro" / "message.txt", "{NO SUCH COMMAND");
  ASSERT_FALSE(watcher
                   .wait_for(std::regex("message.txt:[0-9]+:[0-9]+: error: a '\\{' without "
                                        "its '\\}'[^]*the last good build keeps playing"))
                   .empty())
      << watcher.everything();
  EXPECT_EQ(waitpid(watcher.pid(), nullptr, WNOHANG), 0) << "the watcher ended";

  // An intro.toml nested 40,000 levels deep is an error like any other, not the watcher's end.
  std::string deep = "[picture]\nfile = \"picture.png\"\na";
  for (int i = 0; i < 40000; ++i) deep += ".a";
  std::ofstream(dir / "intro" / "intro.toml") << deep << " = 1\n";
  ASSERT_FALSE(watcher
                   .wait_for(std::regex("intro.toml:3:[0-9]+: error: keys and values nest more "
                                        "than 64 levels deep[^]*the last good build keeps playing"))
                   .empty())
      << watcher.everything();
  EXPECT_EQ(waitpid(watcher.pid(), nullptr, WNOHANG), 0) << "the watcher ended";
}

// A save while the window shows the closing screen of an intro that has ended: the new build
// plays on in that window from the retrace reached.
TEST(ProjectWatch, ASaveDuringTheClosingScreenPlaysTheNewBuildInTheSameWindow) {
  const Xvfb x;
  if (!x.skip_reason().empty()) GTEST_SKIP() << x.skip_reason();
  if (!testing::have_program("import")) GTEST_SKIP() << "import is not installed (imagemagick)";
  if (!fs::exists("/usr/share/consolefonts/default8x16.psf.gz"))
    GTEST_SKIP() << "no closing screen without the console font (Debian package console-data)";
  const testing::TempDir dir;
  const fs::path project = dir / "intro";
  ASSERT_EQ(testing::run_vgaintro({"new", project.string()}).status, 0);
  // The closing screen goes to the terminal as well, where the test sees that the intro ended.
  Child watcher({VGAINTRO_BINARY, "play", project.string(), "--watch", "--start-at", "300",
                 "--scale", "1", "--end-screen", "ansi"},
                x.display(), dir / "watcher.out");
  ASSERT_FALSE(watcher.wait_for(std::regex("watching 5 files of")).empty()) << watcher.everything();
  const std::string window = project_windows(x);
  ASSERT_EQ(std::count(window.begin(), window.end(), '\n'), 1) << window;
  const std::string id = window.substr(0, window.size() - 1);
  const std::string owner = window_owner(x, id);
  std::system(x_command(x, "xdotool windowfocus --sync " + id + " key Escape").c_str());
  for (int i = 0; i < 100 && fs::file_size(dir / "watcher.out") == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_GT(fs::file_size(dir / "watcher.out"), 0u) << "the intro did not end";

  make_picture_magenta(project);
  ASSERT_FALSE(watcher.wait_for(std::regex("rebuilt; the intro goes on from retrace")).empty())
      << watcher.everything();
  EXPECT_GE(magenta_pixels_at_last(x, id, 320 * 240 / 2), 320 * 240 / 2) << watcher.everything();
  EXPECT_EQ(project_windows(x), window) << "another window took its place";
  EXPECT_EQ(window_owner(x, id), owner);
  EXPECT_EQ(waitpid(watcher.pid(), nullptr, WNOHANG), 0) << "the watcher ended";
}

// An editor that saves by truncating the file and then writing it in pieces, a little apart: the
// watcher waits for the file to stand still and builds it once, whole, with no error shown for
// the half-written states in between. A save that changes nothing of the image leaves the
// window playing.
TEST(ProjectWatch, ASaveInStepsIsBuiltOnceWholeWithoutAnErrorOnTheWay) {
  const Xvfb x;
  if (!x.skip_reason().empty()) GTEST_SKIP() << x.skip_reason();
  const testing::TempDir dir;
  ASSERT_EQ(testing::run_vgaintro({"new", (dir / "intro").string()}).status, 0);
  const fs::path settings = dir / "intro" / "intro.toml";
  const std::string text = testing::file_contents(settings);
  Child watcher({VGAINTRO_BINARY, "play", (dir / "intro").string(), "--watch", "--scale", "1"},
                x.display(), dir / "watcher.out");
  ASSERT_FALSE(watcher.wait_for(std::regex("watching 5 files of")).empty()) << watcher.everything();

  const int fd = open(settings.c_str(), O_WRONLY | O_TRUNC);
  ASSERT_GE(fd, 0);
  std::string saved = text;
  const std::size_t speed = saved.find("scroll_speed = 2");
  ASSERT_NE(speed, std::string::npos) << saved;
  saved.replace(speed, 16, "scroll_speed = 3");
  // Four pieces 60 ms apart: each pause is longer than a watcher that reads a file as soon as
  // it stands still for a moment would wait, and well within the watcher's quiet time.
  constexpr std::size_t kPieces = 4;
  const std::size_t piece_size = (saved.size() + kPieces - 1) / kPieces;
  for (std::size_t at = 0; at < saved.size(); at += piece_size) {
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    const std::string piece = saved.substr(at, piece_size);
    ASSERT_EQ(write(fd, piece.data(), piece.size()), static_cast<ssize_t>(piece.size()));
  }
  close(fd);
  ASSERT_FALSE(watcher.wait_for(std::regex("rebuilt; the intro goes on")).empty())
      << watcher.everything();
  EXPECT_EQ(watcher.everything().find("error"), std::string::npos) << watcher.everything();

  append(settings, "# a comment changes nothing\n");
  ASSERT_FALSE(
      watcher.wait_for(std::regex("rebuilt; the image is the same, so the intro plays on")).empty())
      << watcher.everything();
  EXPECT_EQ(waitpid(watcher.pid(), nullptr, WNOHANG), 0) << "the watcher ended";
}

// The rebuilt intro shows in the window that played the last one: the same X window, where and
// as large as the user left it, in full screen when it was, its picture the new build's; with
// either engine.
TEST(ProjectWatch, ASaveShowsTheNewBuildInTheSameWindowWhereTheUserLeftIt) {
  const Xvfb x;
  if (!x.skip_reason().empty()) GTEST_SKIP() << x.skip_reason();
  if (!testing::have_program("import")) GTEST_SKIP() << "import is not installed (imagemagick)";
  struct Case {
    const char* what;
    std::vector<std::string> options;
    bool move_and_resize;  // by hand, as a maker does to watch closely
    const char* size;      // the window's, before and after
    long pixels;
  };
  const Case cases[] = {
      {"moved and made larger", {}, true, "640x480", 640 * 480},
      // Without a window manager full screen is a borderless window the size of the screen.
      {"full screen", {"--fullscreen"}, false, "1280x1024", 1280 * 1024},
      {"the x86 engine", {"--engine", "x86"}, false, "320x240", 320 * 240},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const testing::TempDir dir;
    const fs::path project = dir / "intro";
    ASSERT_EQ(testing::run_vgaintro({"new", project.string()}).status, 0);
    std::vector<std::string> line = {VGAINTRO_BINARY, "play", project.string(), "--watch",
                                     "--start-at",    "300",  "--scale",        "1"};
    line.insert(line.end(), c.options.begin(), c.options.end());
    Child watcher(line, x.display(), dir / "watcher.out");
    ASSERT_FALSE(watcher.wait_for(std::regex("watching 5 files of")).empty())
        << watcher.everything();
    const std::string window = project_windows(x);
    ASSERT_EQ(std::count(window.begin(), window.end(), '\n'), 1) << window;
    const std::string id = window.substr(0, window.size() - 1);
    if (c.move_and_resize) {
      std::system(x_command(x, "xdotool windowmove --sync " + id + " 37 41 windowsize --sync " +
                                   id + " 640 480")
                      .c_str());
    }
    const std::string geometry =
        testing::command_output(x_command(x, "xdotool getwindowgeometry " + id));
    ASSERT_NE(geometry.find(c.size), std::string::npos) << geometry;
    // The X server may give a new window the id of one just closed; the process shows otherwise.
    const std::string owner = window_owner(x, id);
    ASSERT_FALSE(owner.empty());
    // The demo's picture has a little of it at most.
    EXPECT_LT(magenta_pixels(x, id), c.pixels / 20);

    // The picture becomes magenta throughout.
    make_picture_magenta(project);
    const std::smatch rebuilt =
        watcher.wait_for(std::regex("rebuilt; the intro goes on from retrace ([0-9]+)"));
    ASSERT_FALSE(rebuilt.empty()) << watcher.everything();
    EXPECT_GE(std::stoull(rebuilt[1].str()), 300u);

    ASSERT_EQ(project_windows(x), window) << "another window took its place";
    EXPECT_EQ(window_owner(x, id), owner);
    EXPECT_EQ(testing::command_output(x_command(x, "xdotool getwindowgeometry " + id)), geometry);
    // Most of the window is the new picture's magenta (the text scrolls over the rest).
    EXPECT_GE(magenta_pixels_at_last(x, id, c.pixels / 2), c.pixels / 2) << watcher.everything();
    EXPECT_EQ(watcher.everything().find("opens anew"), std::string::npos) << watcher.everything();
    EXPECT_EQ(waitpid(watcher.pid(), nullptr, WNOHANG), 0) << "the watcher ended";
  }
}

// A window that does not take the new image (here stopped, as one stuck in an intro's code
// would be) is replaced by a new one at the retrace it had reached.
TEST(ProjectWatch, AWindowThatDoesNotTakeTheNewImageIsReplaced) {
  const Xvfb x;
  if (!x.skip_reason().empty()) GTEST_SKIP() << x.skip_reason();
  const testing::TempDir dir;
  ASSERT_EQ(testing::run_vgaintro({"new", (dir / "intro").string()}).status, 0);
  Child watcher({VGAINTRO_BINARY, "play", (dir / "intro").string(), "--watch", "--start-at", "300",
                 "--scale", "1"},
                x.display(), dir / "watcher.out");
  ASSERT_FALSE(watcher.wait_for(std::regex("watching 5 files of")).empty()) << watcher.everything();
  const std::string window = project_windows(x);
  ASSERT_FALSE(window.empty());
  const std::string owner = window_owner(x, window.substr(0, window.find('\n')));
  ASSERT_FALSE(owner.empty());
  const pid_t stuck = std::stoi(owner);
  ASSERT_NE(stuck, watcher.pid());
  ASSERT_EQ(kill(stuck, SIGSTOP), 0);

  append(dir / "intro" / "message.txt", "More text.");
  const std::smatch rebuilt = watcher.wait_for(
      std::regex("the window did not take the new image in time; it opens anew\nvgaintro: "
                 "rebuilt; the intro goes on from retrace ([0-9]+)"));
  ASSERT_FALSE(rebuilt.empty()) << watcher.everything();
  EXPECT_GE(std::stoull(rebuilt[1].str()), 300u);
  // The stopped process is gone, and a window of another plays. The X server drops the old
  // window once it has seen its client go, so look until the new one is the one found.
  EXPECT_NE(kill(stuck, 0), 0);
  std::string replaced_owner = owner;
  for (int look = 0; look < 100 && replaced_owner == owner; ++look) {
    if (look > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Waits up to 20 s for a window; none at all ends the looking.
    const std::string replaced = project_windows(x);
    if (replaced.empty()) break;
    replaced_owner = window_owner(x, replaced.substr(0, replaced.find('\n')));
    if (replaced_owner.empty()) replaced_owner = owner;  // that window went as it was asked
  }
  EXPECT_NE(replaced_owner, owner) << "no window of another process after the replacement";
  EXPECT_EQ(waitpid(watcher.pid(), nullptr, WNOHANG), 0) << "the watcher ended";
}

// The next line the window writes on its report pipe, waiting up to 30 s; empty at its end.
std::string next_report_line(int fd) {
  std::string line;
  char c = 0;
  while (line.size() < 256) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 30000) <= 0 || read(fd, &c, 1) != 1) return line;
    if (c == '\n') return line;
    line.push_back(c);
  }
  return line;
}

// A window started as the watcher starts one, fed by the test: whatever comes down its pipe
// that is no whole image is dropped with a line saying why, answered "refused", and the intro
// plays on; an image that follows is taken; a message cut short by the pipe's end is dropped.
TEST(ProjectWatch, TheWindowDropsWhatIsNoImageAndPlaysOn) {
  const Xvfb x;
  if (!x.skip_reason().empty()) GTEST_SKIP() << x.skip_reason();
  const testing::TempDir dir;
  ASSERT_EQ(testing::run_vgaintro({"new", (dir / "intro").string()}).status, 0);
  ASSERT_EQ(
      testing::run_vgaintro({"build", (dir / "intro").string(), "-o", (dir / "intro.exe").string()})
          .status,
      0);
  const std::string executable = testing::file_contents(dir / "intro.exe");
  ASSERT_EQ(executable.size(), 191358u);
  std::string not_executable = executable;
  not_executable[0] = 'X';

  int control[2];
  int report[2];
  ASSERT_EQ(pipe2(control, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(report, O_CLOEXEC), 0);
  // Room for a whole message, so that the test never waits on its own write.
  if (fcntl(control[1], F_SETPIPE_SZ, 1 << 20) < (1 << 19))
    GTEST_SKIP() << "this system does not let a pipe hold a whole image";
  // The window's ends, kept open across its exec.
  const int window_control = fcntl(control[0], F_DUPFD, 10);
  const int window_report = fcntl(report[1], F_DUPFD, 10);
  close(control[0]);
  close(report[1]);
  setenv("VGAINTRO_WATCH_CONTROL_FD", std::to_string(window_control).c_str(), 1);
  setenv("VGAINTRO_WATCH_REPORT_FD", std::to_string(window_report).c_str(), 1);
  Child window({VGAINTRO_BINARY, "play", "--scale", "1"}, x.display(), dir / "window.out");
  unsetenv("VGAINTRO_WATCH_CONTROL_FD");
  unsetenv("VGAINTRO_WATCH_REPORT_FD");
  close(window_control);
  close(window_report);
  ASSERT_FALSE(
      testing::command_output(x_command(x, "timeout 20 xdotool search --sync --onlyvisible --pid " +
                                               std::to_string(window.pid())))
          .empty())
      << window.everything();
  const auto send = [&](const std::string& bytes) {
    ASSERT_EQ(write(control[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  };

  struct Case {
    const char* what;
    std::string message;
    const char* said;  // on standard error, before "; it is dropped and the intro plays on"
  };
  const Case cases[] = {
      {"no header line", "hello\n", "an image message does not begin with a line 'image N'"},
      {"a first line without its end", std::string(40, 'x'),
       "an image message does not begin with a line 'image N'"},
      {"more than the largest image file", "image 191359\n",
       "the size of an image message '191359' is out of range"},
      {"neither image size", "image 1000\n" + std::string(1000, 'M'), "is 1,?000 bytes"},
      {"an executable's size without its signature", "image 191358\n" + not_executable,
       "does not begin with the signature \"MZ\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    send(c.message);
    EXPECT_EQ(next_report_line(report[0]), "refused");
    EXPECT_FALSE(
        window
            .wait_for(std::regex(std::string(c.said) + ".*; it is dropped and the intro plays on"))
            .empty())
        << window.everything();
  }
  send("image 191358\n" + executable);
  EXPECT_TRUE(next_report_line(report[0]).starts_with("swapped ")) << window.everything();

  // Cut short: what came is dropped when the pipe ends, and the window plays on without it.
  send("image 191358\n" + executable.substr(0, 5000));
  close(control[1]);
  EXPECT_EQ(next_report_line(report[0]), "refused");
  EXPECT_FALSE(window
                   .wait_for(std::regex("an image message ends after 5000 of its 191358 bytes; "
                                        "it is dropped and the intro plays on"))
                   .empty())
      << window.everything();
  EXPECT_EQ(waitpid(window.pid(), nullptr, WNOHANG), 0) << "the window ended";
  close(report[0]);
}

TEST(ProjectWatch, EveryRebuildReadsThePlacesAllowedOutsideTheProject) {
  const Xvfb x;
  if (!x.skip_reason().empty()) GTEST_SKIP() << x.skip_reason();
  const testing::TempDir dir;
  ASSERT_EQ(testing::run_vgaintro({"new", (dir / "intro").string()}).status, 0);
  fs::create_directories(dir / "texts");
  fs::create_directories(dir / "screens");
  fs::rename(dir / "intro" / "message.txt", dir / "texts" / "message.txt");
  fs::rename(dir / "intro" / "end.ans", dir / "screens" / "end.ans");
  const fs::path settings = dir / "intro" / "intro.toml";
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{"\"message.txt\"", "\"../texts/message.txt\""},
        {"\"end.ans\"", "\"../screens/end.ans\""}}) {
    ASSERT_TRUE(replace_in_file(settings, from, to)) << from;
  }
  Child watcher({VGAINTRO_BINARY, "play", (dir / "intro").string(), "--watch", "--scale", "1",
                 "--allow-outside", (dir / "texts").string(), "--allow-outside",
                 (dir / "screens" / "end.ans").string()},
                x.display(), dir / "watcher.out");
  ASSERT_FALSE(watcher.wait_for(std::regex("watching 5 files of")).empty()) << watcher.everything();

  // The message outside is one of the files watched, and its rebuild may read it again.
  append(dir / "texts" / "message.txt", "More text.");
  ASSERT_FALSE(watcher.wait_for(std::regex("rebuilt; the intro goes on")).empty())
      << watcher.everything();

  // A file in no place allowed is refused by the rebuild, naming the option as play takes it.
  fs::create_directories(dir / "elsewhere");
  fs::copy_file(dir / "texts" / "message.txt", dir / "elsewhere" / "message.txt");
  ASSERT_TRUE(replace_in_file(settings, "../texts/message.txt", "../elsewhere/message.txt"));
  ASSERT_FALSE(watcher
                   .wait_for(std::regex("\\(message\\.file\\) is '[^']*/elsewhere/message\\.txt', "
                                        "outside the project folder; copy it into the folder, "
                                        "or run 'vgaintro play' with --allow-outside "
                                        "'[^']*'[^]*the last good build keeps playing"))
                   .empty())
      << watcher.everything();
  EXPECT_EQ(waitpid(watcher.pid(), nullptr, WNOHANG), 0) << "the watcher ended";
}

TEST(ProjectWatch, ARebuildWhoseBandLeavesTheScreenIsRefusedOrKeptAsTheOptionSays) {
  const Xvfb x;
  if (!x.skip_reason().empty()) GTEST_SKIP() << x.skip_reason();
  struct Case {
    bool allowed;
    const char* then;  // what the watcher says after the save
  };
  const Case cases[] = {
      {false,
       "intro.toml:[0-9]+:[0-9]+: error: the band leaves the screen[^]*\\(outside the limits of a "
       "well-formed intro; run 'vgaintro play' with --allow-out-of-limits to keep it\\)[^]*the "
       "last good build keeps playing"},
      {true,
       "intro.toml:[0-9]+:[0-9]+: warning: the band leaves the screen[^]*rebuilt; the intro "
       "goes on"},
  };
  for (const Case& c : cases) {
    const testing::TempDir dir;
    ASSERT_EQ(testing::run_vgaintro({"new", (dir / "intro").string()}).status, 0);
    std::vector<std::string> line = {VGAINTRO_BINARY, "play",    (dir / "intro").string(),
                                     "--watch",       "--scale", "1"};
    if (c.allowed) line.emplace_back("--allow-out-of-limits");
    Child watcher(line, x.display(), dir / "watcher.out");
    ASSERT_FALSE(watcher.wait_for(std::regex("watching 5 files of")).empty())
        << watcher.everything();
    // The path moved to the bottom rows: the glyphs' lower rows would leave the screen.
    const fs::path settings = dir / "intro" / "intro.toml";
    ASSERT_TRUE(replace_in_file(settings, "from = [14, 150]\nto = [305, 150]",
                                "from = [14, 190]\nto = [305, 190]"))
        << testing::file_contents(settings);
    ASSERT_FALSE(watcher.wait_for(std::regex(c.then)).empty()) << watcher.everything();
    EXPECT_EQ(waitpid(watcher.pid(), nullptr, WNOHANG), 0) << "the watcher ended";
  }
}

}  // namespace
}  // namespace vgaintro::app
