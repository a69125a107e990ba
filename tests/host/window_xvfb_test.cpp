// The window player end to end on a virtual X server: what the window shows, what the keyboard
// does, what reaches the terminal. Each player runs in a child process, as the program would.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "device_node.hpp"
#include "guest_programs.hpp"
#include "host/screenshot.hpp"
#include "host/terminal_screen.hpp"
#include "host/window/picture_layout.hpp"
#include "host/window/window_player.hpp"
#include "image/executable_form.hpp"
#include "image/fields.hpp"
#include "image/named_values.hpp"
#include "image_builder.hpp"
#include "io/atomic_file.hpp"
#include "io/removed_on_signal.hpp"
#include "pc/default_palettes.hpp"
#include "recording_host.hpp"
#include "render/frame_scaler.hpp"
#include "render/look.hpp"
#include "render/mode13_scanout.hpp"
#include "render/psf_font.hpp"
#include "render/text_mode.hpp"
#include "shell_commands.hpp"
#include "xvfb_display.hpp"

// Last: Xlib defines macros (None, Bool, Status) that would clash with the headers above.
#include <X11/Xatom.h>  // NOLINT
#include <X11/Xlib.h>   // NOLINT

namespace vgaintro::host::window {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// At whole multiples of the picture the window shows exactly the scaler's pixels; where they
// are filtered, the renderer's own linear filter rounds its blends a little otherwise.
enum class Match { exact, filtered };
constexpr int kFilterRounding = 2;  // levels of a channel

bool alike(const std::string& shown, const std::string& expected, Match match) {
  if (match == Match::exact || shown.size() != expected.size()) return shown == expected;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const int d = static_cast<std::uint8_t>(shown[i]) - static_cast<std::uint8_t>(expected[i]);
    if (d < -kFilterRounding || d > kFilterRounding) return false;
  }
  return true;
}

// Bounded waits: a player that never shows the expected picture fails instead of hanging.
constexpr int kPollAttempts = 100;
constexpr std::chrono::milliseconds kPollInterval{100};

// A still picture: the stored settings with the test picture shown at once, and a path of one
// column drawn into the frame buffer beyond the 64,000 displayed bytes.
image::IntroImage still_picture_image() {
  testing::ImageBuilder builder;
  builder.straight_path(1, 0, 200);
  return builder.build();
}

// The picture the display shows at retrace `n` of a headless run, as RGB scan lines.
struct Expected {
  render::IndexedScreen screen;
  std::array<std::uint8_t, 768> dac{};
};

Expected headless_frame(image::IntroImage image, std::uint64_t n) {
  pc::Pc pc;
  testing::RecordingHost recorder;
  recorder.stop_at(n);
  testing::run_presentation(image, pc, recorder);
  Expected e;
  e.screen = render::scan_out_mode13(pc);
  std::ranges::copy(pc.dac().registers(), e.dac.begin());
  return e;
}

// The virtual X server, shared by the tests of this file.
class Xvfb {
 public:
  static Xvfb& instance() {
    static Xvfb x;
    return x;
  }
  [[nodiscard]] const std::string& skip_reason() const { return skip_reason_; }
  [[nodiscard]] const std::string& display() const { return display_; }
  [[nodiscard]] std::string x(const std::string& command) const {
    return "DISPLAY=" + display_ + " " + command;
  }

  ~Xvfb() {
    // Only the test process stops the server, not a player child that exits through exit().
    if (pid_ > 0 && getpid() == owner_) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      fs::remove(log_);
    }
  }

 private:
  Xvfb() {
    for (const char* tool : {"Xvfb", "xdotool", "import"}) {
      if (!testing::have_program(tool)) {
        skip_reason_ =
            std::string(tool) + " is not installed (Debian packages xvfb, xdotool, imagemagick)";
        return;
      }
    }
    int fds[2];
    if (pipe(fds) != 0) {
      skip_reason_ = "no pipe for Xvfb";
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      // What the server says goes to a log of its own, not the test's output.
      const int log = open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(log, STDERR_FILENO);
      testing::exec_xvfb(fds[1], "1920x1200x24");
    }
    close(fds[1]);
    display_ = testing::read_xvfb_display(fds[0]);
    if (display_.empty())
      skip_reason_ = "Xvfb did not start (" + testing::file_contents(log_) + ")";
  }

  pid_t owner_ = getpid();
  fs::path log_ =
      fs::temp_directory_path() / ("vgaintro-xvfb-" + std::to_string(getpid()) + ".log");
  pid_t pid_ = -1;
  std::string display_;
  std::string skip_reason_;
};

// A window player in a child process, its standard output on a pipe or a pseudo-terminal.
class Player {
 public:
  enum class Output { pipe, terminal, full_disk };

  Player(const image::IntroImage& image, const WindowOptions& options, Output output,
         const std::string& display, const fs::path& directory) {
    int err[2];
    EXPECT_EQ(pipe(err), 0);
    const auto child = [&] {
      if (display.empty()) {
        unsetenv("DISPLAY");
      } else {
        setenv("DISPLAY", display.c_str(), 1);
      }
      unsetenv("WAYLAND_DISPLAY");
      unsetenv("SDL_VIDEODRIVER");
      dup2(err[1], STDERR_FILENO);
      close(err[0]);
      fs::current_path(directory);
      _exit(play_in_window(image, options));
    };
    if (output == Output::terminal) {
      termios raw{};
      cfmakeraw(&raw);  // the bytes as written, no line discipline in between
      winsize size{25, 80, 0, 0};
      pid_ = forkpty(&out_, nullptr, &raw, &size);
      if (pid_ == 0) child();
    } else {
      int out[2];
      EXPECT_EQ(pipe(out), 0);
      pid_ = fork();
      if (pid_ == 0) {
        if (output == Output::full_disk) {
          // The full device the test made in its own folder.
          const int full = open((directory / "full").c_str(), O_WRONLY);
          dup2(full, STDOUT_FILENO);
        } else {
          dup2(out[1], STDOUT_FILENO);
        }
        close(out[0]);
        child();
      }
      close(out[1]);
      out_ = out[0];
    }
    close(err[1]);
    err_ = err[0];
  }

  ~Player() {
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(out_);
    close(err_);
  }

  [[nodiscard]] pid_t pid() const { return pid_; }

  // The exit status, reading standard output and error until the child has gone.
  // The exit status once the player has ended, without waiting for it.
  std::optional<int> exit_status_now() {
    drain();
    int status = 0;
    if (!status_ && waitpid(pid_, &status, WNOHANG) == pid_) {
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return status_;
  }

  std::optional<int> wait_for_exit() {
    for (int i = 0; i < kPollAttempts && !status_; ++i) {
      drain();
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        break;
      }
      std::this_thread::sleep_for(kPollInterval);
    }
    drain();
    return status_;
  }

  const std::string& stdout_bytes() {
    drain();
    return out_bytes_;
  }
  const std::string& stderr_bytes() {
    drain();
    return err_bytes_;
  }

 private:
  void drain() {
    for (auto [fd, into] : {std::pair{out_, &out_bytes_}, std::pair{err_, &err_bytes_}}) {
      pollfd p{fd, POLLIN, 0};
      char buffer[65536];
      while (poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        into->append(buffer, static_cast<std::size_t>(n));
      }
    }
  }

  pid_t pid_ = -1;
  int out_ = -1, err_ = -1;
  std::string out_bytes_, err_bytes_;
  std::optional<int> status_;
};

class WindowOnXvfb : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Xvfb::instance().skip_reason().empty()) GTEST_SKIP() << Xvfb::instance().skip_reason();
    dir_ = fs::temp_directory_path() /
           ("window_xvfb_test_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  const std::string& display() const { return Xvfb::instance().display(); }
  std::string x(const std::string& command) const { return Xvfb::instance().x(command); }

  // The player's window, once it is mapped.
  std::string window_of(const Player& player) {
    std::string id = testing::command_output(
        x("timeout 10 xdotool search --sync --onlyvisible --pid " + std::to_string(player.pid())));
    const auto end = id.find('\n');
    return end == std::string::npos ? id : id.substr(0, end);
  }

  // RGB bytes of the window's contents.
  std::string grab(const std::string& window) {
    return testing::command_output(x("import -silent -window " + window + " -depth 8 rgb:-"));
  }

  void press(const std::string& window, const std::string& key) {
    std::system(x("xdotool windowfocus --sync " + window + " key " + key).c_str());
  }

  // Polls the window until `matches` holds for its contents; returns the last contents.
  std::string wait_for(const std::string& window,
                       const std::function<bool(const std::string&)>& matches) {
    std::string rgb;
    for (int i = 0; i < kPollAttempts; ++i) {
      rgb = grab(window);
      if (matches(rgb)) break;
      std::this_thread::sleep_for(kPollInterval);
    }
    return rgb;
  }

  // What the window showed last, once it shows `expected` or the polls run out.
  std::string wait_for_picture(const std::string& window, const std::string& expected,
                               Match match = Match::exact) {
    return wait_for(window, [&](const std::string& rgb) { return alike(rgb, expected, match); });
  }

  // The fixture's closing screen is white on blue: its first cell's top line is all blue.
  void wait_for_closing_screen(const std::string& window, int width, PictureRect r) {
    const auto blue = render::palette_colours(pc::text_mode_default_palette())[1];
    const std::string rgb = wait_for(window, [&](const std::string& rgb) {
      const auto at = static_cast<std::size_t>(((r.y + 1) * width + r.x + 1) * 3);
      return rgb.size() > at + 2 && static_cast<std::uint8_t>(rgb[at]) == blue.r &&
             static_cast<std::uint8_t>(rgb[at + 1]) == blue.g &&
             static_cast<std::uint8_t>(rgb[at + 2]) == blue.b;
    });
    ASSERT_FALSE(rgb.empty());
  }

  fs::path dir_;
};

// The scan lines scaled sharp bilinear to their place in a 24-bit X window, letterbox black.
std::string expected_window(const Expected& e, int width, int height, PictureRect r) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(r.width * r.height));
  render::FrameScaler(r.width, r.height)
      .scale_xrgb(e.screen, render::palette_colours(e.dac), pixels.data(), r.width);
  std::string out(static_cast<std::size_t>(width * height * 3), '\0');
  for (int y = 0; y < r.height; ++y) {
    for (int xx = 0; xx < r.width; ++xx) {
      const std::uint32_t p = pixels[static_cast<std::size_t>(y * r.width + xx)];
      auto* o = out.data() + ((r.y + y) * width + r.x + xx) * 3;
      o[0] = static_cast<char>(p >> 16);
      o[1] = static_cast<char>(p >> 8);
      o[2] = static_cast<char>(p);
    }
  }
  return out;
}

// The same with the mode 13h picture letterboxed at `aspect` in the whole window.
std::string expected_window(const Expected& e, int width, int height, Aspect aspect) {
  return expected_window(e, width, height, picture_rect(width, height, kMode13Picture, aspect));
}

std::string end_screen_ansi(const image::IntroImage& image) {
  const auto cells = fields::end_screen.span(image);
  return ansi_text_screen(Bytes(cells.begin(), cells.end()), pc::TextCursor{23, 0});
}

// Sends the window manager's close request, as a click on the close button does.
void request_close(const std::string& display, const std::string& window) {
  void* x11 = dlopen("libX11.so.6", RTLD_NOW);
  ASSERT_NE(x11, nullptr);
  const auto open = reinterpret_cast<Display* (*)(const char*)>(dlsym(x11, "XOpenDisplay"));
  const auto atom =
      reinterpret_cast<Atom (*)(Display*, const char*, Bool)>(dlsym(x11, "XInternAtom"));
  const auto send =
      reinterpret_cast<Status (*)(Display*, Window, Bool, long, XEvent*)>(dlsym(x11, "XSendEvent"));
  const auto flush = reinterpret_cast<int (*)(Display*)>(dlsym(x11, "XFlush"));
  const auto close_display = reinterpret_cast<int (*)(Display*)>(dlsym(x11, "XCloseDisplay"));
  Display* d = open(display.c_str());
  ASSERT_NE(d, nullptr);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = std::stoul(window);
  e.xclient.message_type = atom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(atom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  send(d, e.xclient.window, False, NoEventMask, &e);
  flush(d);
  close_display(d);
  dlclose(x11);
}

// On Xvfb the window draws through SDL's software renderer; OpenGL (Mesa's, drawn by the
// processor) stands for a graphics card's here.
class OpenGlRenderer {
 public:
  OpenGlRenderer() { setenv("SDL_RENDER_DRIVER", "opengl", 1); }
  ~OpenGlRenderer() { unsetenv("SDL_RENDER_DRIVER"); }
  OpenGlRenderer(const OpenGlRenderer&) = delete;
  OpenGlRenderer& operator=(const OpenGlRenderer&) = delete;
};

TEST_F(WindowOnXvfb, ThroughOpenGlTheIntroAndTheTextScreenShowAsTheScalerDrawsThem) {
  const OpenGlRenderer renderer;
  const auto image = still_picture_image();
  WindowOptions options;
  options.aspect = Aspect::square;
  options.scale = 2;  // 640 x 400: enlarged twice across by the renderer
  options.end_screen = EndScreen::none;
  Player player(image, options, Player::Output::pipe, display(), dir_);
  const std::string window = window_of(player);
  if (window.empty() && player.wait_for_exit() == 1) {
    GTEST_SKIP() << "no OpenGL renderer here: " << player.stderr_bytes();
  }
  ASSERT_FALSE(window.empty()) << player.stderr_bytes();
  const std::string expected = expected_window(headless_frame(image, 20), 640, 400, Aspect::square);
  EXPECT_TRUE(wait_for_picture(window, expected) == expected)
      << "the renderer does not show the headless picture";
  press(window, "Escape");
  wait_for_closing_screen(window, 640, picture_rect(640, 400, kTextPicture, Aspect::square));
  press(window, "space");
  EXPECT_EQ(player.wait_for_exit(), 0) << player.stderr_bytes();
}

TEST_F(WindowOnXvfb,
       ShowsTheIntroPixelForPixelAtSquareAspectAndLeavesTheClosingScreenInTheTerminal) {
  const auto image = still_picture_image();
  WindowOptions options;
  options.aspect = Aspect::square;
  options.scale = 2;  // 640 x 400: two dots across, one down per scan line
  Player player(image, options, Player::Output::terminal, display(), dir_);
  const std::string window = window_of(player);
  ASSERT_FALSE(window.empty()) << player.stderr_bytes();

  const std::string expected = expected_window(headless_frame(image, 20), 640, 400, Aspect::square);
  const std::string shown = wait_for_picture(window, expected);
  ASSERT_EQ(shown.size(), expected.size());
  EXPECT_TRUE(shown == expected) << "the window does not show the headless picture";

  press(window, "Escape");
  // Keys before the closing screen is up go to the presentation; once it shows, any key ends
  // the window.
  wait_for_closing_screen(window, 640, picture_rect(640, 400, kTextPicture, Aspect::square));
  press(window, "space");
  EXPECT_EQ(player.wait_for_exit(), 0) << player.stderr_bytes();
  EXPECT_EQ(player.stdout_bytes(), end_screen_ansi(image));
  EXPECT_EQ(player.stderr_bytes(), "");
}

TEST_F(WindowOnXvfb, AClosingScreenThatCannotBeWrittenEndsWithStatusOne) {
  WindowOptions options;
  options.aspect = Aspect::square;
  options.scale = 2;
  options.end_screen = EndScreen::ansi;
  const auto full = testing::make_device_node(dir_, "full", testing::MemoryDevice::full);
  if (!full.path) GTEST_SKIP() << full.why_not;
  Player player(still_picture_image(), options, Player::Output::full_disk, display(), dir_);
  const std::string window = window_of(player);
  ASSERT_FALSE(window.empty()) << player.stderr_bytes();
  press(window, "Escape");
  wait_for_closing_screen(window, 640, picture_rect(640, 400, kTextPicture, Aspect::square));
  press(window, "space");
  EXPECT_EQ(player.wait_for_exit(), 1);
  EXPECT_EQ(player.stderr_bytes(),
            "vgaintro: the closing screen is lost: standard output cannot be written: No space "
            "left on device (free some space, or write elsewhere)\n");
}

TEST_F(WindowOnXvfb, ShowsTheIntroAndTheClosingTextScreenAtFourByThree) {
  if (!fs::exists(render::kDefaultFontPath)) {
    GTEST_SKIP() << render::kDefaultFontPath << " is missing (Debian package console-data)";
  }
  const auto image = still_picture_image();
  WindowOptions options;
  options.scale = 5;  // 1600 x 1200: each scan line five dots across and three down
  options.end_screen = EndScreen::dos_output;
  Player player(image, options, Player::Output::pipe, display(), dir_);
  const std::string window = window_of(player);
  ASSERT_FALSE(window.empty()) << player.stderr_bytes();

  const PictureRect r = picture_rect(1600, 1200, kMode13Picture, Aspect::four_by_three);
  ASSERT_EQ(r, (PictureRect{0, 0, 1600, 1200}));
  // The headless player's screen.png of the same image at retrace 20, scaled the same way.
  image::write_executable_file(dir_ / "still.exe", image);
  ASSERT_EQ(std::system((std::string(VGAINTRO_BINARY) + " play " + (dir_ / "still.exe").string() +
                         " --headless --max-retraces 25 --snapshot-at 20 --snapshot-dir " +
                         (dir_ / "snapshot").string() + " >" + (dir_ / "out").string() + " 2>&1")
                            .c_str()) >>
                8,
            3);  // stopped by --max-retraces
  const std::string screen_png = testing::command_output(
      "convert " + (dir_ / "snapshot" / "screen.png").string() + " -depth 8 rgb:-");
  ASSERT_EQ(screen_png.size(), 320u * 400u * 3u);
  std::string expected(1600u * 1200u * 3u, '\0');
  for (int y = 0; y < 1200; ++y) {
    for (int xx = 0; xx < 1600; ++xx) {
      std::copy_n(screen_png.begin() + ((y / 3) * 320 + xx / 5) * 3, 3,
                  expected.begin() + (y * 1600 + xx) * 3);
    }
  }
  ASSERT_TRUE(expected == expected_window(headless_frame(image, 20), 1600, 1200, r));
  const std::string shown = wait_for_picture(window, expected);
  EXPECT_TRUE(shown == expected) << "the window does not show the headless picture";

  press(window, "Escape");
  // The closing screen as the text display shows it: compare each of the 720 x 400 dots at
  // the centre of the window pixels it covers (the cursor's cell blinks and is left out).
  render::TextScreen text;
  const auto cells = fields::end_screen.span(image);
  std::copy(cells.begin(), cells.end(), text.cells.begin());
  text.cursor_start = 0x20;
  const auto dots = render::compose_text_mode(text, render::load_psf(render::kDefaultFontPath), {});
  const auto palette = pc::text_mode_default_palette();
  const auto colours = render::palette_colours(palette);
  const int cursor_cell = 23 * 80;
  const auto closing_matches = [&](const std::string& rgb) {
    if (rgb.size() != 1600u * 1200u * 3u) return false;
    for (int y = 0; y < 400; ++y) {
      for (int xx = 0; xx < 720; ++xx) {
        if ((y / 16) * 80 + xx / 9 == cursor_cell) continue;
        const int wx = (2 * xx + 1) * 1600 / (2 * 720);
        const int wy = y * 3 + 1;
        const auto c = colours[dots.pixels[static_cast<std::size_t>(y * 720 + xx)]];
        const auto* p = rgb.data() + (wy * 1600 + wx) * 3;
        if (static_cast<std::uint8_t>(p[0]) != c.r || static_cast<std::uint8_t>(p[1]) != c.g ||
            static_cast<std::uint8_t>(p[2]) != c.b) {
          return false;
        }
      }
    }
    return true;
  };
  const std::string closing = wait_for(window, closing_matches);
  EXPECT_TRUE(closing_matches(closing)) << "the window does not show the closing text screen";

  press(window, "space");
  EXPECT_EQ(player.wait_for_exit(), 0) << player.stderr_bytes();
  std::string cursor_string;
  for (int i = 0; i < 23; ++i) cursor_string += "\n\r";
  EXPECT_EQ(player.stdout_bytes(), cursor_string);
}

TEST_F(WindowOnXvfb, TheScanlineLookDarkensTheThirdRowOfEachScanLineAtThreeRowsEach) {
  const auto image = still_picture_image();
  WindowOptions options;
  options.scale = 5;  // 1600 x 1200: three rows a scan line
  options.look = render::Look::scanlines;
  options.end_screen = EndScreen::none;
  Player player(image, options, Player::Output::pipe, display(), dir_);
  const std::string window = window_of(player);
  ASSERT_FALSE(window.empty()) << player.stderr_bytes();
  std::string expected =
      expected_window(headless_frame(image, 20), 1600, 1200, Aspect::four_by_three);
  const auto gains = render::row_gains(render::Look::scanlines, 400, 1200);
  ASSERT_EQ(gains.size(), 1200u);
  for (std::size_t y = 0; y < 1200; ++y) {
    for (std::size_t i = y * 1600 * 3; i < (y + 1) * 1600 * 3; ++i) {
      expected[i] =
          static_cast<char>((static_cast<std::uint8_t>(expected[i]) * gains[y] + 127) / 255);
    }
  }
  EXPECT_TRUE(alike(wait_for_picture(window, expected, Match::filtered), expected, Match::filtered))
      << "the window does not show the picture with its scan lines' gaps";
  press(window, "Escape");
  press(window, "space");
  EXPECT_EQ(player.wait_for_exit(), 0) << player.stderr_bytes();
}

TEST_F(WindowOnXvfb, F12WritesTheScreenshotsIntoTheScreenshotDirectoryAndSaysWhere) {
  const auto image = still_picture_image();
  WindowOptions options;
  options.end_screen = EndScreen::none;
  options.screenshot_dir = dir_ / "shots";
  fs::create_directory(options.screenshot_dir);
  Player player(image, options, Player::Output::pipe, display(), dir_);
  const std::string window = window_of(player);
  ASSERT_FALSE(window.empty()) << player.stderr_bytes();
  // 640 x 480 at 4:3: 400 scan lines filtered to 480 window lines.
  const std::string intro =
      expected_window(headless_frame(image, 20), 640, 480, Aspect::four_by_three);
  EXPECT_TRUE(alike(wait_for_picture(window, intro, Match::filtered), intro, Match::filtered))
      << "the window does not show the headless picture, filtered to 640 x 480";
  press(window, "F12");
  std::vector<fs::path> pngs;
  for (int i = 0; i < kPollAttempts && pngs.size() < 2; ++i) {
    std::this_thread::sleep_for(kPollInterval);
    pngs.clear();
    for (const auto& entry : fs::directory_iterator(options.screenshot_dir)) {
      pngs.push_back(entry.path());
    }
    if (player.stderr_bytes().find('\n') == std::string::npos) pngs.clear();
  }
  ASSERT_EQ(pngs.size(), 2u) << player.stderr_bytes();
  // vgaintro-YYYYMMDD-HHMMSS-retraceN.png and the same with -4x3 (which sorts first).
  std::ranges::sort(pngs);
  const std::string stem = pngs[1].stem().string();
  EXPECT_EQ(stem.rfind("vgaintro-", 0), 0u) << stem;
  EXPECT_NE(stem.find("-retrace"), std::string::npos) << stem;
  EXPECT_EQ(pngs[0].filename().string(), stem + "-4x3.png");
  for (const auto& p : pngs) {
    EXPECT_NE(player.stderr_bytes().find(p.string()), std::string::npos) << player.stderr_bytes();
  }
  // Nothing but the directory itself in the current directory.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
  // F12 itself never reached the intro: it is still running until Esc.
  press(window, "Escape");
  wait_for_closing_screen(window, 640, picture_rect(640, 480, kTextPicture, Aspect::four_by_three));
  press(window, "space");
  EXPECT_EQ(player.wait_for_exit(), 0) << player.stderr_bytes();
  EXPECT_EQ(player.stdout_bytes(), "");
}

// Xvfb has no window manager, so full screen is the player's own: the window takes the whole
// screen and the picture fills it at 4:3, letterboxed; F11 brings the window back.
TEST_F(WindowOnXvfb, FullScreenWithoutAWindowManagerFillsTheScreenLetterboxed) {
  const auto image = still_picture_image();
  WindowOptions options;
  options.fullscreen = true;
  options.end_screen = EndScreen::none;
  Player player(image, options, Player::Output::pipe, display(), dir_);
  const std::string window = window_of(player);
  ASSERT_FALSE(window.empty()) << player.stderr_bytes();
  const Expected frame = headless_frame(image, 20);
  const PictureRect full = picture_rect(1920, 1200, kMode13Picture, Aspect::four_by_three);
  ASSERT_EQ(full, (PictureRect{160, 0, 1600, 1200}));
  const std::string screen = expected_window(frame, 1920, 1200, full);
  EXPECT_TRUE(wait_for_picture(window, screen) == screen)
      << "full screen does not show the picture over the whole screen";

  press(window, "F11");
  const std::string windowed = expected_window(frame, 640, 480, Aspect::four_by_three);
  EXPECT_TRUE(alike(wait_for_picture(window, windowed, Match::filtered), windowed, Match::filtered))
      << "leaving full screen does not bring the 640 x 480 window back";
  request_close(display(), window);
  EXPECT_EQ(player.wait_for_exit(), 0) << player.stderr_bytes();
}

// Makes the bare server's root window announce full-screen windows, as a window manager that
// claims them would, with nobody there to honour the claim; withdrawn at the end.
class FullScreenClaim {
 public:
  explicit FullScreenClaim(const std::string& display) : x11_(dlopen("libX11.so.6", RTLD_NOW)) {
    if (x11_ == nullptr) return;
    display_ = symbol<Display* (*)(const char*)>("XOpenDisplay")(display.c_str());
    if (display_ == nullptr) return;
    const auto atom = symbol<Atom (*)(Display*, const char*, Bool)>("XInternAtom");
    supported_ = atom(display_, "_NET_SUPPORTED", False);
    const Atom fullscreen = atom(display_, "_NET_WM_STATE_FULLSCREEN", False);
    symbol<int (*)(Display*, Window, Atom, Atom, int, int, const unsigned char*, int)>(
        "XChangeProperty")(display_, root(), supported_, XA_ATOM, 32, PropModeReplace,
                           reinterpret_cast<const unsigned char*>(&fullscreen), 1);
    symbol<int (*)(Display*)>("XFlush")(display_);
  }
  ~FullScreenClaim() {
    if (display_ != nullptr) {
      symbol<int (*)(Display*, Window, Atom)>("XDeleteProperty")(display_, root(), supported_);
      symbol<int (*)(Display*)>("XCloseDisplay")(display_);
    }
    if (x11_ != nullptr) dlclose(x11_);
  }
  FullScreenClaim(const FullScreenClaim&) = delete;
  FullScreenClaim& operator=(const FullScreenClaim&) = delete;
  [[nodiscard]] bool made() const { return display_ != nullptr; }

 private:
  template <typename F>
  F symbol(const char* name) const {
    return reinterpret_cast<F>(dlsym(x11_, name));
  }
  Window root() const { return symbol<Window (*)(Display*)>("XDefaultRootWindow")(display_); }

  void* x11_;
  Display* display_ = nullptr;
  Atom supported_ = 0;
};

// Asked through such a claim, SDL takes the window for full screen while the server leaves it
// at 640 x 480: the player draws to the window's real size, the whole picture in it.
TEST_F(WindowOnXvfb, AFullScreenRequestNobodyHonoursLeavesTheWholePictureInTheWindow) {
  const FullScreenClaim claim(display());
  ASSERT_TRUE(claim.made());
  const auto image = still_picture_image();
  WindowOptions options;
  options.fullscreen = true;
  options.end_screen = EndScreen::none;
  Player player(image, options, Player::Output::pipe, display(), dir_);
  const std::string window = window_of(player);
  ASSERT_FALSE(window.empty()) << player.stderr_bytes();
  const std::string expected =
      expected_window(headless_frame(image, 20), 640, 480, Aspect::four_by_three);
  EXPECT_TRUE(alike(wait_for_picture(window, expected, Match::filtered), expected, Match::filtered))
      << "the window does not show the whole picture at its own size";
  request_close(display(), window);
  EXPECT_EQ(player.wait_for_exit(), 0) << player.stderr_bytes();
}

TEST_F(WindowOnXvfb, AScaleBeyondTheScreenStartsAtTheLargestThatFitsAndSaysSo) {
  const auto image = still_picture_image();
  WindowOptions options;
  options.scale = 16;
  options.end_screen = EndScreen::none;
  Player player(image, options, Player::Output::pipe, display(), dir_);
  const std::string window = window_of(player);
  ASSERT_FALSE(window.empty()) << player.stderr_bytes();
  const std::string screen =
      expected_window(headless_frame(image, 20), 1600, 1200, PictureRect{0, 0, 1600, 1200});
  EXPECT_TRUE(wait_for_picture(window, screen) == screen)
      << "the window is not 1600 x 1200 (--scale 5) showing the picture";
  request_close(display(), window);
  EXPECT_EQ(player.wait_for_exit(), 0);
  EXPECT_EQ(
      player.stderr_bytes(),
      "vgaintro: --scale 16 does not fit the screen (1920 x 1200 free); starting at scale 5\n");
}

TEST_F(WindowOnXvfb, TheRealKeyboardReachesTheKeyboardFilterAsSet1Bytes) {
  const auto image = still_picture_image();
  WindowOptions options;
  options.aspect = Aspect::square;
  options.scale = 2;
  options.end_screen = EndScreen::dos_output;
  Player player(image, options, Player::Output::pipe, display(), dir_);
  const std::string window = window_of(player);
  ASSERT_FALSE(window.empty()) << player.stderr_bytes();
  const std::string intro = expected_window(headless_frame(image, 20), 640, 400, Aspect::square);
  wait_for_picture(window, intro);

  // A letter and an extended key are dropped by the filter; the intro plays on.
  press(window, "a Right");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(grab(window) == intro) << "a key other than Esc, keypad minus or plus ended it";
  // Keypad minus (4Ah) passes.
  press(window, "KP_Subtract");
  wait_for_closing_screen(window, 640, picture_rect(640, 400, kTextPicture, Aspect::square));
  press(window, "space");
  EXPECT_EQ(player.wait_for_exit(), 0) << player.stderr_bytes();
  EXPECT_EQ(player.stdout_bytes().size(), 46u);
}

// The x86 engine behind the window: the image's own code runs on the emulated CPU, real keys
// reach its keyboard handler, and what it prints reaches standard output.
TEST_F(WindowOnXvfb, TheX86EngineTakesRealKeysThroughTheImagesOwnFilter) {
  const auto image = testing::image_with_program("frame_loop");
  WindowOptions options;
  options.engine = run::Engine::x86;
  options.end_screen = EndScreen::dos_output;
  Player player(image, options, Player::Output::pipe, display(), dir_);
  const std::string window = window_of(player);
  ASSERT_FALSE(window.empty()) << player.stderr_bytes();
  press(window, "a");  // dropped by the filter
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(player.stdout_bytes(), "") << "a key other than Esc ended it";
  press(window, "Escape");
  for (int i = 0; i < kPollAttempts && player.stdout_bytes().empty(); ++i) {
    std::this_thread::sleep_for(kPollInterval);
  }
  EXPECT_EQ(player.stdout_bytes(), "bye\r\n");
  // The program prints before the window has turned to its closing screen, and a key pressed
  // before then goes to the emulated keyboard: press until the closing screen takes one.
  for (int i = 0; i < kPollAttempts / 3 && !player.exit_status_now(); ++i) {
    press(window, "space");
    std::this_thread::sleep_for(3 * kPollInterval);
  }
  EXPECT_EQ(player.wait_for_exit(), 0) << player.stderr_bytes();
}

// SIGTERM (and SIGINT) end the window as closing it does, in order: status 0 and the pacing
// log written.
TEST_F(WindowOnXvfb, SigtermEndsTheWindowInOrderAndThePacingLogIsWritten) {
  const fs::path log = dir_ / "pacing.log";
  setenv("VGAINTRO_PACING_LOG", log.c_str(), 1);
  // The player child gets the handlers vgaintro's main() installs.
  constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
  struct sigaction before[4];
  for (int i = 0; i < 4; ++i) sigaction(kSignals[i], nullptr, &before[i]);
  io::remove_temporaries_on_signals();
  // The picture fades in over 64 retraces: once the window shows it whole, those retraces
  // have been paced. The window is mapped before the first retrace, so a signal sent as soon as
  // it appears may find nothing yet to log.
  constexpr std::uint8_t kFadeSteps = 64;
  testing::ImageBuilder builder;
  builder.straight_path(1, 0, 200)
      .set(fields::intro_effect, image::INTRO_FADE_IN)
      .set(fields::fade_in_steps, kFadeSteps);
  const auto image = builder.build();
  WindowOptions options;
  options.aspect = Aspect::square;
  options.scale = 2;
  options.end_screen = EndScreen::none;
  Player player(image, options, Player::Output::pipe, display(), dir_);
  for (int i = 0; i < 4; ++i) sigaction(kSignals[i], &before[i], nullptr);
  unsetenv("VGAINTRO_PACING_LOG");
  const std::string window = window_of(player);
  ASSERT_FALSE(window.empty()) << player.stderr_bytes();
  const std::string faded_in =
      expected_window(headless_frame(image, 2 * kFadeSteps), 640, 400, Aspect::square);
  ASSERT_TRUE(wait_for_picture(window, faded_in) == faded_in)
      << "the window does not show the faded-in picture";
  kill(player.pid(), SIGTERM);
  EXPECT_EQ(player.wait_for_exit(), 0) << player.stderr_bytes();
  const std::string text = testing::file_contents(log);
  EXPECT_EQ(text.rfind("# retrace deadline_ns woke_ns", 0), 0u) << text.substr(0, 200);
  // The heading and a line for each retrace, at least those of the fade.
  EXPECT_GT(std::count(text.begin(), text.end(), '\n'), kFadeSteps) << "retraces missing";
}

TEST_F(WindowOnXvfb, ClosingTheWindowEndsTheProgramAtOnceWithStatusZero) {
  const auto image = still_picture_image();
  WindowOptions options;
  options.end_screen = EndScreen::ansi;
  Player player(image, options, Player::Output::pipe, display(), dir_);
  const std::string window = window_of(player);
  ASSERT_FALSE(window.empty()) << player.stderr_bytes();
  request_close(display(), window);
  EXPECT_EQ(player.wait_for_exit(), 0) << player.stderr_bytes();
  EXPECT_EQ(player.stdout_bytes(), "");  // the presentation never reached its closing screen
  EXPECT_EQ(player.stderr_bytes(), "");
}

TEST_F(WindowOnXvfb, ClosingTheWindowStopsTheX86EngineAtOnce) {
  WindowOptions options;
  options.engine = run::Engine::x86;
  options.end_screen = EndScreen::dos_output;
  Player player(testing::image_with_program("frame_loop"), options, Player::Output::pipe, display(),
                dir_);
  const std::string window = window_of(player);
  ASSERT_FALSE(window.empty()) << player.stderr_bytes();
  request_close(display(), window);
  EXPECT_EQ(player.wait_for_exit(), 0) << player.stderr_bytes();
  EXPECT_EQ(player.stdout_bytes(), "");
  EXPECT_EQ(player.stderr_bytes(), "");
}

TEST(WindowWithoutDisplay, SaysSoOnOneLineAndSuggestsTheHeadlessPlayer) {
  const auto dir = fs::temp_directory_path() / ("window_no_display_" + std::to_string(getpid()));
  fs::create_directories(dir);
  for (const std::string display : {"", ":999"}) {
    WindowOptions options;
    options.image_argument = "intro.exe";
    Player player(still_picture_image(), options, Player::Output::pipe, display, dir);
    EXPECT_EQ(player.wait_for_exit(), 1) << display;
    const std::string err = player.stderr_bytes();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(err.rfind("vgaintro: no display available", 0), 0u) << err;
    // A command that ends by itself.
    EXPECT_NE(err.find("vgaintro play intro.exe --headless --keys esc@300 --max-retraces 5000"),
              std::string::npos)
        << err;
    EXPECT_EQ(player.stdout_bytes(), "");
  }
  fs::remove_all(dir);
}

TEST(WindowWithoutDisplay, AnUnusableScreenshotDirectoryIsRefusedBeforeAnythingRuns) {
  const auto dir = fs::temp_directory_path() / ("window_bad_shots_" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "file") << "x";
  const struct {
    fs::path directory;
    std::string says;
  } cases[] = {
      {dir / "missing", "does not exist"},
      {dir / "file", "is not a directory"},
      {"", "is empty"},
  };
  for (const auto& c : cases) {
    WindowOptions options;
    options.screenshot_dir = c.directory;
    Player player(still_picture_image(), options, Player::Output::pipe, "", dir);
    EXPECT_EQ(player.wait_for_exit(), 2) << c.directory;
    const std::string err = player.stderr_bytes();
    EXPECT_EQ(err.rfind("vgaintro: ", 0), 0u) << err;
    EXPECT_NE(err.find(c.directory.string()), std::string::npos) << err;
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
  fs::remove_all(dir);
}

TEST(WindowWithoutDisplay, AnUnusableFontFileIsRefusedBeforeAnythingRuns) {
  const auto dir = fs::temp_directory_path() / ("window_bad_font_" + std::to_string(getpid()));
  fs::create_directories(dir);
  WindowOptions options;
  options.font = dir / "missing.psf";
  Player player(still_picture_image(), options, Player::Output::pipe, "", dir);
  EXPECT_EQ(player.wait_for_exit(), 2);
  const std::string err = player.stderr_bytes();
  EXPECT_NE(err.find("missing.psf"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vgaintro::host::window
