// The demo's executable form on a real DOS emulator: DOSBox under a virtual X server runs it
// unattended, it shows the picture in mode 13h, ends on Esc, its standard output (redirected to
// a file by DOS) holds the cursor text, and DOSBox exits. DOSBox's timing is its own, so the
// test compares a still picture, not frame numbers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "demo/demo_intro.hpp"
#include "image/executable_form.hpp"
#include "image/fields.hpp"
#include "recording_host.hpp"
#include "render/colour.hpp"
#include "shell_commands.hpp"
#include "xvfb_display.hpp"

namespace vgaintro {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kWidth = 320;
constexpr int kHeight = 200;

// A child process started with a command line; killed when the object goes.
class Child {
 public:
  Child(std::vector<std::string> args, const std::vector<std::pair<std::string, std::string>>& env,
        const fs::path& log) {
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
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  [[nodiscard]] pid_t pid() const { return pid_; }
  // The exit status once the child has ended, waiting at most `limit`.
  std::optional<int> wait_for_exit(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!status_ && std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      } else {
        std::this_thread::sleep_for(20ms);
      }
    }
    return status_;
  }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// Xvfb on a display number it chooses itself (-displayfd); empty when it does not start.
std::string start_xvfb(std::optional<Child>& server, const fs::path& log) {
  int fds[2];
  if (pipe(fds) != 0) return "";
  server.emplace(std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen",
                                          "0", "640x480x24", "-nolisten", "tcp"},
                 std::vector<std::pair<std::string, std::string>>{}, log);
  close(fds[1]);
  return testing::read_xvfb_display(fds[0]);
}

constexpr const char* kConfig = R"([sdl]
fullscreen=false
output=surface
[render]
frameskip=0
aspect=false
scaler=none
[cpu]
core=normal
cycles=fixed 20000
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
mount c DIR
c:
INTRO.EXE > OUT.TXT
exit
)";

// The demo as the native engine shows it: the RGB of every pixel whose colour stays the same
// over many frames (the picture outside the scroller band and the cycled colours).
struct StillPicture {
  std::vector<std::uint8_t> rgb;
  std::vector<bool> still;
};

StillPicture native_still_picture() {
  image::IntroImage image = demo::make_demo_intro();
  pc::Pc pc;
  testing::RecordingHost host;
  host.keep_frame_buffers(true);
  // The demo fades the text screen out (64 retraces) and brings the picture in tile by tile
  // (160): from retrace 260 on it is whole, and the scroller runs.
  host.stop_at(520);
  testing::run_presentation(image, pc, host);
  const auto& first = host.frames.at(260);
  StillPicture s{std::vector<std::uint8_t>(kWidth * kHeight * 3),
                 std::vector<bool>(kWidth * kHeight, true)};
  for (int i = 0; i < kWidth * kHeight; ++i) {
    const int c = first.frame_buffer[i];
    for (int k = 0; k < 3; ++k) s.rgb[3 * i + k] = render::dac_to_8bit(first.dac[3 * c + k]);
    for (std::size_t later = 280; later < host.frames.size(); later += 20) {
      const auto& f = host.frames[later];
      const int d = f.frame_buffer[i];
      for (int k = 0; k < 3; ++k)
        s.still[i] = s.still[i] && f.dac[3 * d + k] == first.dac[3 * c + k];
    }
  }
  return s;
}

class DosboxSmoke : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"dosbox", "Xvfb", "xdotool", "import"}) {
      if (!testing::have_program(tool)) {
        GTEST_SKIP() << tool
                     << " is not installed (Debian packages dosbox, xvfb, xdotool, imagemagick)";
      }
    }
    dir_ = fs::temp_directory_path() / ("vgaintro-dosbox-" + std::to_string(getpid()));
    fs::create_directories(dir_ / "c");
    display_ = start_xvfb(xvfb_, dir_ / "xvfb.log");
    if (display_.empty()) GTEST_SKIP() << "no X server could be started (Xvfb)";
  }
  void TearDown() override {
    xvfb_.reset();
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  [[nodiscard]] std::string x(const std::string& command) const {
    return "DISPLAY=" + display_ + " " + command + " 2>>" + (dir_ / "x.log").string();
  }

  fs::path dir_;
  std::string display_;
  std::optional<Child> xvfb_;
};

TEST_F(DosboxSmoke, RunsTheDemoInMode13hEndsOnEscAndWritesTheCursorText) {
  image::write_executable_file(dir_ / "c" / "INTRO.EXE", demo::make_demo_intro());
  std::string config = kConfig;
  config.replace(config.find("DIR"), 3, (dir_ / "c").string());
  std::ofstream(dir_ / "dosbox.conf") << config;

  // DOSBox's SDL now and then fails to open a fresh display; such a start is tried again.
  std::optional<Child> dosbox;
  for (int attempt = 0; attempt < 4; ++attempt) {
    dosbox.reset();
    dosbox.emplace(
        std::vector<std::string>{"dosbox", "-conf", (dir_ / "dosbox.conf").string(), "-noconsole"},
        std::vector<std::pair<std::string, std::string>>{
            {"DISPLAY", display_}, {"HOME", dir_.string()}, {"SDL_VIDEODRIVER", "x11"}},
        dir_ / "dosbox.log");
    if (!dosbox->wait_for_exit(700ms)) break;
  }
  if (dosbox->wait_for_exit(0ms)) {
    GTEST_SKIP() << "DOSBox does not start here: " << testing::file_contents(dir_ / "dosbox.log");
  }

  // Mode 13h is up when the window takes its size (about a second); an Esc sent earlier is lost.
  std::string window;
  std::string geometry;
  for (int i = 0; i < 100 && geometry != "320x200"; ++i) {
    std::this_thread::sleep_for(50ms);
    window = testing::command_output(
        x("xdotool search --pid " + std::to_string(dosbox->pid()) + " | tail -1"));
    while (!window.empty() && window.back() == '\n') window.pop_back();
    if (window.empty()) continue;
    geometry = testing::command_output(
        x("xdotool getwindowgeometry " + window + " | awk '/Geometry/ {print $2}'"));
    while (!geometry.empty() && geometry.back() == '\n') geometry.pop_back();
  }
  ASSERT_EQ(geometry, "320x200") << testing::file_contents(dir_ / "dosbox.log");
  const auto mode_set = std::chrono::steady_clock::now();

  // Past the entry (the tiles take 2.3 s from the mode set): the picture is on show with its
  // palette and the scroller runs. The native picture is made meanwhile.
  const StillPicture expected = native_still_picture();
  std::this_thread::sleep_until(mode_set + 3000ms);
  const fs::path capture = dir_ / "capture.rgb";
  testing::command_output(x("import -window " + window + " -depth 8 rgb:" + capture.string()));
  const std::string rgb = testing::file_contents(capture);
  ASSERT_EQ(rgb.size(), static_cast<std::size_t>(kWidth * kHeight * 3));

  int still = 0;
  int matching = 0;
  for (int i = 0; i < kWidth * kHeight; ++i) {
    if (!expected.still[i]) continue;
    ++still;
    bool close = true;
    for (int k = 0; k < 3; ++k) {
      const int d = static_cast<std::uint8_t>(rgb[3 * i + k]) - expected.rgb[3 * i + k];
      close = close && d >= -4 && d <= 4;
    }
    matching += close;
  }
  // The demo cycles its frame, stars, ground and logo: the rest of the picture stands still.
  ASSERT_GT(still, kWidth * kHeight / 3);
  EXPECT_GE(matching, still * 99 / 100) << matching << " of " << still << " still pixels";

  testing::command_output(x("xdotool key --window " + window + " Escape"));
  const auto status = dosbox->wait_for_exit(10s);
  ASSERT_TRUE(status.has_value()) << "DOSBox did not exit after Esc";
  EXPECT_EQ(*status, 0);

  const image::IntroImage demo_image = demo::make_demo_intro();
  const auto cursor = fields::cursor_string.span(demo_image);
  const std::string printed(cursor.begin(), cursor.begin() + 46);
  EXPECT_EQ(testing::file_contents(dir_ / "c" / "OUT.TXT"), printed);
}

}  // namespace
}  // namespace vgaintro
