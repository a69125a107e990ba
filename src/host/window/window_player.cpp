#include "host/window/window_player.hpp"

#include <SDL.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/screenshot.hpp"
#include "host/terminal_screen.hpp"
#include "host/window/display_session.hpp"
#include "host/window/picture_layout.hpp"
#include "host/window/realtime_host.hpp"
#include "host/window/sdl_library.hpp"
#include "host/window/window_loop.hpp"
#include "host/window/window_screen.hpp"
#include "io/atomic_file.hpp"
#include "io/stream_output.hpp"
#include "render/psf_font.hpp"
#include "render/text_mode.hpp"

namespace vgaintro::host::window {

namespace {

constexpr const char* kPacingLogVariable = "VGAINTRO_PACING_LOG";

bool resolve_ansi(EndScreen choice) {
  return choice == EndScreen::ansi || (choice == EndScreen::automatic && isatty(STDOUT_FILENO));
}
bool resolve_raw(EndScreen choice) {
  return choice == EndScreen::dos_output ||
         (choice == EndScreen::automatic && !isatty(STDOUT_FILENO));
}

void say_no_display(const WindowOptions& options, const std::string& reason) {
  const std::string image = options.image_argument.empty() ? "" : " " + options.image_argument;
  std::fprintf(stderr,
               "vgaintro: no display available (%s); play without a window instead: vgaintro "
               "play%s --headless --keys esc@300 --max-retraces 5000 (add --snapshot-at end "
               "--snapshot-dir DIR for pictures)\n",
               reason.c_str(), image.c_str());
}

std::optional<render::TextFont> load_font(const WindowOptions& options, bool& fatal) {
  fatal = false;
  try {
    return render::load_psf(options.font.value_or(render::kDefaultFontPath));
  } catch (const render::FontError& e) {
    if (options.font) {
      std::fprintf(stderr, "vgaintro: %s\n", e.what());
      fatal = true;
    } else {
      // Without a font the run still plays; only the closing screen is left to the terminal.
      std::fprintf(stderr,
                   "vgaintro: %s; the window closes when the presentation ends (install "
                   "console-data or give --font FILE for the closing screen)\n",
                   e.what());
    }
    return std::nullopt;
  }
}

// SIGINT and SIGTERM end the window as closing it does: the loop sees the request within a frame
// and the run ends in order (the pacing log written, the window closed). vgaintro's own handlers,
// which remove unfinished files and end the process at once, are back in place afterwards.
volatile std::sig_atomic_t g_stop_requested = 0;

extern "C" void request_stop(int) { g_stop_requested = 1; }

class StopOnSignals {
 public:
  StopOnSignals() {
    g_stop_requested = 0;
    struct sigaction action {};
    action.sa_handler = request_stop;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
      sigaction(kSignals[i], &action, &previous_[i]);
    }
  }
  ~StopOnSignals() {
    for (std::size_t i = 0; i < kSignals.size(); ++i)
      sigaction(kSignals[i], &previous_[i], nullptr);
  }
  StopOnSignals(const StopOnSignals&) = delete;
  StopOnSignals& operator=(const StopOnSignals&) = delete;

 private:
  static constexpr std::array<int, 2> kSignals{SIGINT, SIGTERM};
  std::array<struct sigaction, 2> previous_{};
};

// Whole or not at all, like every file vgaintro writes; a failure names the file and why.
void write_pacing_log(const char* path, const std::vector<PacingSample>& log) {
  std::string text = "# retrace deadline_ns woke_ns (since the run began)\n";
  for (const auto& s : log) {
    text += std::to_string(s.retrace) + ' ' + std::to_string(s.deadline_ns) + ' ' +
            std::to_string(s.woke_ns) + '\n';
  }
  try {
    io::write_file(path,
                   std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  } catch (const io::WriteError& e) {
    std::fprintf(stderr, "vgaintro: the pacing log (%s) is not written: %s\n", kPacingLogVariable,
                 e.what());
  }
}

// The presentation on its own PC, paced by the host; `pc` stays as the run left it. Not ended
// when the window was closed, or when the run failed (`failed`, already reported).
run::Presentation::Outcome run_presentation(image::IntroImage& image, run::Engine engine,
                                            pc::Pc& pc, RealtimeHost& host,
                                            std::unique_ptr<run::Presentation>& presentation,
                                            bool& failed) {
  pc.attach_host(&host);
  try {
    presentation = std::make_unique<run::Presentation>(engine, std::move(image), pc);
    return presentation->run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vgaintro: the presentation stopped: %s\n", e.what());
    failed = true;
    return {};
  }
}

// The closing screen on the terminal, as ANSI text; false when it could not be written.
bool write_ansi_closing_screen(const pc::Pc& pc) {
  const auto text = render::capture_text_screen(pc);
  const int columns = terminal_columns(STDOUT_FILENO);
  try {
    io::write_stream(stdout, "standard output", ansi_text_screen(text.cells, pc.cursor(), columns));
  } catch (const io::WriteError& e) {
    std::fprintf(stderr, "vgaintro: the closing screen is lost: %s\n", e.what());
    return false;
  }
  if (columns < render::kTextColumns) {
    std::fprintf(stderr,
                 "vgaintro: the terminal is %d columns wide; the closing screen above shows "
                 "its first %d of 80 (widen the terminal to see all of it)\n",
                 columns, columns);
  }
  return true;
}

}  // namespace

int play_in_window(image::IntroImage image, const WindowOptions& options) {
  bool font_fatal = false;
  const std::optional<render::TextFont> font = load_font(options, font_fatal);
  if (font_fatal) return 2;
  if (const std::string fault = screenshot_directory_fault(options.screenshot_dir);
      !fault.empty()) {
    std::fprintf(stderr, "vgaintro: %s\n", fault.c_str());
    return 2;
  }
  const bool ansi_end = resolve_ansi(options.end_screen);
  const bool raw_output = resolve_raw(options.end_screen);

  sdl().SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  std::string reason;
  if (sdl().SDL_Init(0) != 0 || !open_display(reason)) {
    say_no_display(options, reason.empty() ? sdl().SDL_GetError() : reason);
    sdl().SDL_Quit();
    return 1;
  }
  int scale = options.scale.value_or(2);
  SDL_Rect usable{};
  if (sdl().SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    const int fitting = largest_fitting_scale(scale, options.aspect, {usable.w, usable.h});
    if (fitting < scale && options.scale) {
      std::fprintf(stderr,
                   "vgaintro: --scale %d does not fit the screen (%d x %d free); starting at "
                   "scale %d\n",
                   scale, usable.w, usable.h, fitting);
    }
    scale = fitting;
  }
  const WindowSize size = initial_window_size(scale, options.aspect);
  // Before the window shows: a signal that comes as soon as it is seen still ends the run in
  // order.
  const StopOnSignals stop_on_signals;
  const std::string title =
      options.image_name.empty() ? "vgaintro" : "vgaintro - " + options.image_name;
  std::unique_ptr<SDL_Window, SdlDeleter> window(
      sdl().SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             size.width, size.height, SDL_WINDOW_RESIZABLE));
  std::unique_ptr<SDL_Renderer, SdlDeleter> renderer;
  if (window) renderer = create_renderer(window.get());
  if (!renderer) {
    say_no_display(options, sdl().SDL_GetError());
    window.reset();
    sdl().SDL_Quit();
    return 1;
  }
  WindowScreen screen(window.get(), renderer.get(), options.aspect, options.look, font,
                      options.screenshot_dir);
  // Full screen once the window exists, so that it goes the same way as F11 (by hand where no
  // window manager does it).
  if (options.fullscreen) screen.toggle_fullscreen();
  WindowLoop loop(screen, font.has_value(), g_stop_requested);
  loop.watch_for_images(options.image_feed);
  const char* pacing_log = std::getenv(kPacingLogVariable);
  const bool keep_pacing_log = pacing_log != nullptr && *pacing_log != '\0';

  bool failed = false;
  run::Presentation::Outcome outcome;
  std::uint64_t start_at = options.start_at;
  // One run per image, all in this window: an image from the feed ends the run (or its closing
  // screen) and the next starts at the retrace reached. Each run has a host, PC and presentation
  // of its own, made afresh; the pacing log is the last run's.
  while (true) {
    RealtimeHost host(loop, raw_output ? stdout : nullptr);
    loop.attach(host);
    host.keep_pacing_log(keep_pacing_log);
    host.fast_forward_to(start_at);
    // Lives as long as the PC: the program's memory stays readable after the run.
    auto pc = std::make_unique<pc::Pc>();
    std::unique_ptr<run::Presentation> presentation;
    outcome = run_presentation(image, options.engine, *pc, host, presentation, failed);
    if (options.retrace_reached != nullptr) *options.retrace_reached = host.retrace_reached();
    if (outcome.ended && !loop.image_waiting()) {
      if (ansi_end && !write_ansi_closing_screen(*pc)) failed = true;
      loop.show_closing_screen(*pc);
    }
    failed = failed || loop.failed();
    if (!host.console_fault().empty()) {
      std::fprintf(stderr, "vgaintro: the presentation's output is lost: %s\n",
                   host.console_fault().c_str());
      failed = true;
    }
    if (!failed && !loop.quit() && loop.image_waiting()) {
      start_at = host.retrace_to_go_on_from();
      image = loop.take_image();
      options.image_feed->taken_up(start_at);
      continue;
    }
    if (keep_pacing_log) write_pacing_log(pacing_log, host.pacing_log());
    break;
  }
  renderer.reset();
  window.reset();
  sdl().SDL_Quit();
  if (failed) return 1;
  return outcome.ended ? outcome.exit_code : 0;
}

}  // namespace vgaintro::host::window
