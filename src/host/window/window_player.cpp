#include "host/window/window_player.hpp"

#include <SDL.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/screenshot.hpp"
#include "host/terminal_screen.hpp"
#include "host/window/display_frame.hpp"
#include "host/window/display_session.hpp"
#include "host/window/key_mapping.hpp"
#include "host/window/picture_layout.hpp"
#include "host/window/picture_scaler.hpp"
#include "host/window/realtime_host.hpp"
#include "host/window/window_screen.hpp"
#include "io/atomic_file.hpp"
#include "io/stream_output.hpp"
#include "pc/video_timing.hpp"
#include "render/psf_font.hpp"
#include "render/text_mode.hpp"

namespace vgaintro::host::window {

namespace {

constexpr const char* kPacingLogVariable = "VGAINTRO_PACING_LOG";

bool resolve_ansi(EndScreen choice) {
  return choice == EndScreen::ansi || (choice == EndScreen::automatic && isatty(STDOUT_FILENO));
}
bool resolve_raw(EndScreen choice) {
  return choice == EndScreen::raw || (choice == EndScreen::automatic && !isatty(STDOUT_FILENO));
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

// The emulation thread: the presentation on its own PC, paced by the host.
void run_emulation(image::IntroImage& image, Engine engine, RealtimeHost& host, bool ansi_end,
                   std::atomic<bool>& ended, std::atomic<bool>& failed) {
  auto pc = std::make_unique<pc::Pc>();
  pc->attach_host(&host);
  // Lives as long as the PC: the program's memory stays readable after the run.
  std::unique_ptr<Presentation> presentation;
  try {
    presentation = std::make_unique<Presentation>(engine, std::move(image), *pc);
    presentation->run();
  } catch (const pc::ProgramTerminated& t) {
    host.program_ended(t.exit_code);
    ended.store(true);
  } catch (const pc::RunAbandoned&) {
    return;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vgaintro: the presentation stopped: %s\n", e.what());
    failed.store(true);
    return;
  }
  if (ansi_end) {
    const auto text = render::capture_text_screen(*pc);
    const int columns = terminal_columns(STDOUT_FILENO);
    try {
      io::write_stream(stdout, "standard output",
                       ansi_text_screen(text.cells, pc->cursor(), columns));
    } catch (const io::WriteError& e) {
      std::fprintf(stderr, "vgaintro: the closing screen is lost: %s\n", e.what());
      failed.store(true);
    }
    if (columns < render::kTextColumns) {
      std::fprintf(stderr,
                   "vgaintro: the terminal is %d columns wide; the closing screen above shows "
                   "its first %d of 80 (widen the terminal to see all of it)\n",
                   columns, columns);
    }
  }
  host.publish_closing_screen(*pc);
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

  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  std::string reason;
  if (SDL_Init(0) != 0 || !open_display(reason)) {
    say_no_display(options, reason.empty() ? SDL_GetError() : reason);
    SDL_Quit();
    return 1;
  }
  int scale = options.scale.value_or(2);
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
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
  const std::string title =
      options.image_name.empty() ? "vgaintro" : "vgaintro - " + options.image_name;
  std::unique_ptr<SDL_Window, SdlDeleter> window(
      SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                       size.height, SDL_WINDOW_RESIZABLE));
  std::unique_ptr<SDL_Renderer, SdlDeleter> renderer;
  bool drawable = false;
  if (window) renderer = create_renderer(window.get(), drawable);
  if (!drawable) {
    say_no_display(options, SDL_GetError());
    renderer.reset();
    window.reset();
    SDL_Quit();
    return 1;
  }
  FrameExchange exchange;
  KeyQueue keys;
  RealtimeHost host(exchange, keys, raw_output ? stdout : nullptr);
  const char* pacing_log = std::getenv(kPacingLogVariable);
  host.keep_pacing_log(pacing_log != nullptr && *pacing_log != '\0');

  std::atomic<bool> ended{false};
  std::atomic<bool> failed{false};
  std::atomic<bool> emulation_done{false};
  std::thread emulation([&] {
    run_emulation(image, options.engine, host, ansi_end, ended, failed);
    emulation_done.store(true);
  });

  const StopOnSignals stop_on_signals;
  WindowScreen screen(window.get(), renderer.get(), options.aspect, font, options.screenshot_dir);
  // Full screen once the window exists, so that it goes the same way as F11 (by hand where no
  // window manager does it).
  if (options.fullscreen) screen.toggle_fullscreen();
  bool quit = false;
  bool closing = false;
  bool redraw = false;
  std::uint64_t swallowed_releases[(SDL_NUM_SCANCODES + 63) / 64] = {};
  const auto swallow = [&](SDL_Scancode s, bool on) {
    auto& word = swallowed_releases[s / 64];
    const std::uint64_t bit = std::uint64_t{1} << (s % 64);
    const bool was = word & bit;
    word = on ? (word | bit) : (word & ~bit);
    return was;
  };
  // Blinking in the closing screen goes on at the emulated frame rate, counted on from the
  // presentation's last frame.
  std::chrono::steady_clock::time_point closing_since;
  std::uint64_t closing_first_frame = 0;
  render::BlinkPhase phase{};
  const auto closing_frame = [&] {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now() - closing_since)
                        .count();
    return closing_first_frame + static_cast<std::uint64_t>(ns) * pc::kFrameRateNumerator /
                                     (pc::kFrameRateDenominator * 1'000'000'000ull);
  };
  // Milliseconds until the cursor next changes (every 8 frames, about 114 ms).
  const auto next_blink_ms = [&] {
    const std::uint64_t next = (closing_frame() / 8 + 1) * 8 - closing_first_frame;
    const auto due =
        closing_since + std::chrono::nanoseconds(next * pc::kFrameRateDenominator *
                                                 1'000'000'000ull / pc::kFrameRateNumerator);
    const auto ms =
        std::chrono::ceil<std::chrono::milliseconds>(due - std::chrono::steady_clock::now());
    return static_cast<int>(std::clamp<std::int64_t>(ms.count(), 1, 1000));
  };

  // When a new frame may be in the hand-off: the emulation thread publishes it right after its
  // retrace is due, so look a millisecond later; and a millisecond from now when that is past
  // (the frame is late).
  const auto next_frame_time = [&] {
    const auto now = std::chrono::steady_clock::now();
    const auto due = host.next_retrace_due() + std::chrono::milliseconds(1);
    return due > now ? due : now + std::chrono::milliseconds(1);
  };

  // The events already pumped in, one at a time (SDL_PollEvent would pump the connection
  // again for each).
  const auto next_event = [](SDL_Event& event) {
    return SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
  };

  while (!quit) {
    SDL_Event event;
    bool got = false;
    if (closing) {
      got = SDL_WaitEventTimeout(&event, next_blink_ms()) != 0;
    } else {
      // While the intro plays the window has work once a frame: it sleeps until the next one
      // and then takes the events that came meanwhile. Waiting for events instead would pump
      // the X connection several times a frame, which costs more than drawing the frame.
      std::this_thread::sleep_until(next_frame_time());
      SDL_PumpEvents();
      got = next_event(event);
    }
    while (got) {
      switch (event.type) {
        case SDL_QUIT:
          quit = true;
          break;
        case SDL_WINDOWEVENT:
          if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
              event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            screen.invalidate();
            redraw = true;
          }
          break;
        case SDL_KEYDOWN: {
          const SDL_Scancode s = event.key.keysym.scancode;
          const bool alt = event.key.keysym.mod & KMOD_ALT;
          if (s == SDL_SCANCODE_F11 ||
              (alt && (s == SDL_SCANCODE_RETURN || s == SDL_SCANCODE_KP_ENTER))) {
            swallow(s, true);
            if (!event.key.repeat) screen.toggle_fullscreen();
          } else if (s == SDL_SCANCODE_F12) {
            swallow(s, true);
            if (!event.key.repeat) screen.screenshot(exchange.front(), phase);
          } else if (closing) {
            if (!event.key.repeat) quit = true;
          } else {
            keys.push(set1_bytes(s, event.key.repeat ? KeyAction::repeat : KeyAction::press));
          }
          break;
        }
        case SDL_KEYUP: {
          const SDL_Scancode s = event.key.keysym.scancode;
          if (!swallow(s, false) && !closing) keys.push(set1_bytes(s, KeyAction::release));
          break;
        }
        default:
          break;
      }
      got = next_event(event);
    }
    if (quit || g_stop_requested != 0) break;
    // A run that stopped without a closing screen (an error already reported) ends the window.
    if (emulation_done.load() && !host.finished()) break;
    if (exchange.take()) {
      const DisplayFrame& frame = exchange.front();
      if (frame.closing) {
        if (!font) break;
        closing = true;
        closing_since = std::chrono::steady_clock::now();
        closing_first_frame = frame.retrace;
      }
      phase = render::blink_phase_at(frame.retrace);
      redraw |= screen.show(frame, phase);
    }
    if (closing) {
      phase = render::blink_phase_at(closing_frame());
      redraw |= screen.show(exchange.front(), phase);
    }
    if (redraw) {
      screen.present();
      redraw = false;
    }
  }

  host.abandon();
  emulation.join();
  if (!host.console_fault().empty()) {
    std::fprintf(stderr, "vgaintro: the presentation's output is lost: %s\n",
                 host.console_fault().c_str());
    failed.store(true);
  }
  if (pacing_log != nullptr && *pacing_log != '\0') write_pacing_log(pacing_log, host.pacing_log());
  renderer.reset();
  window.reset();
  SDL_Quit();
  if (failed.load()) return 1;
  return ended.load() ? host.exit_code() : 0;
}

}  // namespace vgaintro::host::window
