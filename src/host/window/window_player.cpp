#include "host/window/window_player.hpp"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/screenshot.hpp"
#include "host/terminal_screen.hpp"
#include "host/window/display_frame.hpp"
#include "host/window/key_mapping.hpp"
#include "host/window/picture_layout.hpp"
#include "host/window/picture_scaler.hpp"
#include "host/window/realtime_host.hpp"
#include "pc/video_timing.hpp"
#include "program/program.hpp"
#include "render/psf_font.hpp"
#include "render/text_mode.hpp"
#include "sequence/run_intro.hpp"

namespace vgaintro::host::window {

namespace {

constexpr const char* kPacingLogVariable = "VGAINTRO_PACING_LOG";
constexpr std::uint8_t kGraphicsMode = 0x13;

bool resolve_ansi(EndScreen choice) {
  return choice == EndScreen::ansi || (choice == EndScreen::automatic && isatty(STDOUT_FILENO));
}
bool resolve_raw(EndScreen choice) {
  return choice == EndScreen::raw || (choice == EndScreen::automatic && !isatty(STDOUT_FILENO));
}

void say_no_display(const WindowOptions& options, const std::string& reason) {
  const std::string image = options.image_argument.empty() ? "" : " " + options.image_argument;
  std::fprintf(stderr,
               "vgaintro: no display available (%s); play without a window: vgaintro play%s "
               "--headless, or record frames: vgaintro play%s --headless --snapshot-at N "
               "--snapshot-dir DIR\n",
               reason.c_str(), image.c_str(), image.c_str());
}

bool has_environment(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0';
}

// SDL wakes its own event wait by sending the window an event over a second X connection. A
// key that ends the program can be read inside that wait, so such a wakeup may reach the
// server after the window is gone, on the other connection; Xlib's default handler would then
// end the process with status 1 and an error dump. That one error is harmless and ignored;
// every other goes to the handler that was there before.
using XErrorHandlerFn = int (*)(Display*, XErrorEvent*);
XErrorHandlerFn previous_x_error_handler = nullptr;
constexpr unsigned char kXSendEventRequest = 25;

int ignore_late_wakeups(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == kXSendEventRequest) return 0;
  return previous_x_error_handler != nullptr ? previous_x_error_handler(display, error) : 0;
}

// Installed before SDL opens the display: SDL keeps the handler it finds and puts it back before
// it closes its connections, which is when such an error is read. libX11 stays loaded.
void install_x_error_filter() {
  void* x11 = dlopen("libX11.so.6", RTLD_LAZY);
  if (x11 == nullptr) return;
  using SetHandler = XErrorHandlerFn (*)(XErrorHandlerFn);
  if (const auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetErrorHandler"))) {
    previous_x_error_handler = set(ignore_late_wakeups);
  }
}

// Opens a video driver that puts a window on a screen. Left to itself SDL falls back to its
// offscreen driver, which would play the intro to nobody, and its Wayland driver prints errors
// of its own without a session; so unless the user names a driver, only the desktop drivers
// whose session is announced are tried.
bool open_display(std::string& reason) {
  if (has_environment("DISPLAY")) install_x_error_filter();
  if (has_environment("SDL_VIDEODRIVER")) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    reason = SDL_GetError();
    return false;
  }
  std::vector<const char*> drivers;
  if (has_environment("DISPLAY")) drivers.push_back("x11");
  if (has_environment("WAYLAND_DISPLAY")) drivers.push_back("wayland");
  if (drivers.empty()) {
    reason = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    return false;
  }
  for (const char* driver : drivers) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    reason = std::string(driver) == "x11"
                 ? std::string("cannot open the X display ") + std::getenv("DISPLAY")
                 : std::string("cannot connect to the Wayland display ") +
                       std::getenv("WAYLAND_DISPLAY");
  }
  return false;
}

std::string screenshot_stem(std::uint64_t retrace) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char when[32];
  std::strftime(when, sizeof when, "%Y%m%d-%H%M%S", &local);
  return std::string("vgaintro-") + when + "-retrace" + std::to_string(retrace);
}

struct SdlDeleter {
  void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
  void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
  void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};

// Text mode shows each of its 400 dot rows on its own scan line.
constexpr std::array<std::uint16_t, render::kTextModeHeight> kTextLineRows = [] {
  std::array<std::uint16_t, render::kTextModeHeight> rows{};
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<std::uint16_t>(i);
  return rows;
}();

// The UI side: shows the newest frame letterboxed, through a renderer (textures scaled by the
// graphics card) or, without one, drawn by the processor straight into the window's pixels.
class Screen {
 public:
  Screen(SDL_Window* window, SDL_Renderer* renderer, Aspect aspect,
         const std::optional<render::TextFont>& font)
      : window_(window), renderer_(renderer), aspect_(aspect), font_(font) {}

  // Takes a new frame, which stays in place until the next; true when what the window shows
  // changes. Graphics frames always do: the emulation thread hands over only frames that do.
  bool show(const DisplayFrame& frame, render::BlinkPhase phase) {
    if (frame.mode == kGraphicsMode) {
      if (frame.rows.empty()) return false;
      current_ = frame.mode13_picture();
    } else {
      compose_text(frame.text, phase);
      if (have_picture_ && mode_ == frame.mode && frame.dac == dac_ &&
          text_screen_.pixels == text_picture_.pixels) {
        return false;
      }
      text_picture_ = text_screen_;
      current_ =
          RowPicture{render::kTextModeWidth, render::kTextModeHeight, text_picture_.pixels.data(),
                     render::kTextModeHeight, kTextLineRows.data()};
    }
    mode_ = frame.mode;
    dac_ = frame.dac;
    for (int i = 0; i < 256; ++i) {
      const auto c = [&](int k) {
        return render::dac_to_8bit(dac_[static_cast<std::size_t>(3 * i + k)]);
      };
      colours_[static_cast<std::size_t>(i)] = render::Rgb{c(0), c(1), c(2)};
    }
    have_picture_ = true;
    uploaded_ = false;
    return true;
  }

  // The window's size or contents were lost: draw everything again.
  void invalidate() { whole_window_ = true; }

  void present() {
    if (renderer_ != nullptr) {
      present_with_renderer();
    } else {
      present_into_surface();
    }
  }

  void toggle_fullscreen() {
    const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    whole_window_ = true;
  }

  void screenshot(const DisplayFrame& frame, render::BlinkPhase phase) const {
    ScreenshotSource source{{}, {}, frame.dac};
    if (frame.mode == kGraphicsMode) {
      const auto raw = frame.raw_frame();
      source.raw = render::IndexedScreen{320, 200, {raw.begin(), raw.end()}};
      source.shown = scan_lines_of(frame.mode13_picture());
    } else {
      const render::TextFont blank{};
      source.raw = render::compose_text_mode(frame.text, font_ ? *font_ : blank, phase);
      source.shown = source.raw;
    }
    try {
      std::error_code ec;
      const auto dir = std::filesystem::current_path(ec);
      const auto files = write_screenshot(ec ? "." : dir, screenshot_stem(frame.retrace), source);
      std::fprintf(stderr, "vgaintro: screenshot written to %s and %s\n",
                   files.indexed.string().c_str(), files.scaled.string().c_str());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "vgaintro: screenshot not written: %s\n", e.what());
    }
  }

 private:
  void compose_text(const render::TextScreen& text, render::BlinkPhase phase) {
    static const render::TextFont blank{};
    text_screen_.width = render::kTextModeWidth;
    text_screen_.height = render::kTextModeHeight;
    text_screen_.pixels.resize(
        static_cast<std::size_t>(render::kTextModeWidth * render::kTextModeHeight));
    render::compose_text_mode(
        text, font_ ? *font_ : blank, phase,
        std::span<std::uint8_t, render::kTextModeWidth * render::kTextModeHeight>(
            text_screen_.pixels));
  }

  const RowPicture& picture() const { return current_; }
  PictureSize picture_size() const {
    return mode_ == kGraphicsMode ? kMode13Picture : kTextPicture;
  }

  void present_with_renderer() {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (have_picture_ && (uploaded_ || upload())) {
      int w = 0, h = 0;
      SDL_GetRendererOutputSize(renderer_, &w, &h);
      const PictureRect r = picture_rect(w, h, picture_size(), aspect_);
      const SDL_Rect dst{r.x, r.y, r.width, r.height};
      SDL_RenderCopy(renderer_, mode_ == kGraphicsMode ? mode13_.get() : text_.get(), nullptr,
                     &dst);
    }
    SDL_RenderPresent(renderer_);
  }

  bool upload() {
    const RowPicture& p = picture();
    auto& slot = mode_ == kGraphicsMode ? mode13_ : text_;
    if (!slot) {
      slot.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                   p.width, p.height));
      if (!slot) return false;
    }
    std::array<std::uint32_t, 256> argb{};
    for (std::size_t i = 0; i < 256; ++i) {
      argb[i] = 0xFF000000u | static_cast<std::uint32_t>(colours_[i].r) << 16 |
                static_cast<std::uint32_t>(colours_[i].g) << 8 | colours_[i].b;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(slot.get(), nullptr, &pixels, &pitch) != 0) return false;
    scaler_.scale(p, argb, static_cast<std::uint32_t*>(pixels), pitch / 4, p.width, p.height);
    SDL_UnlockTexture(slot.get());
    uploaded_ = true;
    return true;
  }

  // Only the picture's rectangle is drawn and sent to the server, the letterbox once.
  void present_into_surface() {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr || surface->format->BytesPerPixel != 4) return;
    if (surface != surface_ || surface->w != surface_w_ || surface->h != surface_h_) {
      surface_ = surface;
      surface_w_ = surface->w;
      surface_h_ = surface->h;
      whole_window_ = true;
    }
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    if (whole_window_) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    const PictureRect r = picture_rect(surface->w, surface->h, picture_size(), aspect_);
    if (have_picture_ && r.width > 0 && r.height > 0) {
      std::array<std::uint32_t, 256> mapped{};
      for (std::size_t i = 0; i < 256; ++i) {
        mapped[i] = SDL_MapRGB(surface->format, colours_[i].r, colours_[i].g, colours_[i].b);
      }
      const int pitch = surface->pitch / 4;
      auto* origin = static_cast<std::uint32_t*>(surface->pixels) +
                     static_cast<std::ptrdiff_t>(r.y) * pitch + r.x;
      const auto& spans = scaler_.scale_changes(picture(), mapped, origin, pitch, r.width, r.height,
                                                whole_window_ || mode_ != drawn_mode_);
      drawn_mode_ = mode_;
      rects_.clear();
      for (const auto& span : spans)
        rects_.push_back(SDL_Rect{r.x, r.y + span.first, r.width, span.count});
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (whole_window_) {
      SDL_UpdateWindowSurface(window_);
    } else if (!rects_.empty()) {
      SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
    }
    whole_window_ = false;
  }

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  Aspect aspect_;
  const std::optional<render::TextFont>& font_;
  std::unique_ptr<SDL_Texture, SdlDeleter> mode13_, text_;
  PictureScaler scaler_;
  bool have_picture_ = false;
  bool uploaded_ = false;
  bool whole_window_ = true;
  SDL_Surface* surface_ = nullptr;
  std::uint8_t drawn_mode_ = 0;
  std::vector<SDL_Rect> rects_;
  int surface_w_ = 0, surface_h_ = 0;
  std::uint8_t mode_ = 0;
  std::array<std::uint8_t, 768> dac_{};
  std::array<render::Rgb, 256> colours_{};
  RowPicture current_;
  render::IndexedScreen text_picture_, text_screen_;
};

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

// True when the X server has no direct-rendering extension, so that OpenGL on it is drawn by
// the processor (Xvfb, VNC and most remote sessions). Drawing the frames through a software GL
// costs several times the processor time and memory of the whole player; a plain window
// framebuffer shows the same pixels. libX11 is the one SDL has loaded.
bool x_server_lacks_direct_rendering(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (x11 == nullptr) return false;
  using QueryExtension = Bool (*)(Display*, const char*, int*, int*, int*);
  const auto query = reinterpret_cast<QueryExtension>(dlsym(x11, "XQueryExtension"));
  bool lacks = false;
  if (query != nullptr) {
    int opcode = 0, event = 0, error = 0;
    lacks = !query(info.info.x11.display, "DRI3", &opcode, &event, &error) &&
            !query(info.info.x11.display, "DRI2", &opcode, &event, &error);
  }
  dlclose(x11);
  return lacks;
}

// No renderer (null) means the window is drawn through its surface by the processor.
std::unique_ptr<SDL_Renderer, SdlDeleter> create_renderer(SDL_Window* window, bool& ok) {
  ok = true;
  std::unique_ptr<SDL_Renderer, SdlDeleter> renderer;
  if (!has_environment(SDL_HINT_RENDER_DRIVER) && x_server_lacks_direct_rendering(window)) {
    // No vsync there: frames are shown as they arrive, at the emulated rate.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface != nullptr && surface->format->BytesPerPixel == 4) return renderer;
    renderer.reset(SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE));
    if (renderer) return renderer;
  }
  renderer.reset(SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC));
  if (!renderer) renderer.reset(SDL_CreateRenderer(window, -1, 0));
  ok = renderer != nullptr;
  return renderer;
}

void write_pacing_log(const char* path, const std::vector<PacingSample>& log) {
  std::ofstream out(path);
  out << "# retrace deadline_ns woke_ns (since the run began)\n";
  for (const auto& s : log) out << s.retrace << ' ' << s.deadline_ns << ' ' << s.woke_ns << '\n';
  if (!out) std::fprintf(stderr, "vgaintro: cannot write the pacing log %s\n", path);
}

// The emulation thread: the presentation on its own PC, paced by the host.
void run_emulation(image::IntroImage& image, RealtimeHost& host, bool ansi_end,
                   std::atomic<bool>& ended, std::atomic<bool>& failed) {
  auto pc = std::make_unique<pc::Pc>();
  pc->attach_host(&host);
  pc->load_program(image.bytes());
  Program program{image, *pc};
  try {
    sequence::run_intro(program);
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
    const std::string screen = ansi_text_screen(text.cells, pc->cursor());
    std::fwrite(screen.data(), 1, screen.size(), stdout);
    std::fflush(stdout);
  }
  host.publish_closing_screen(*pc);
}

}  // namespace

int play_in_window(image::IntroImage image, const WindowOptions& options) {
  bool font_fatal = false;
  const std::optional<render::TextFont> font = load_font(options, font_fatal);
  if (font_fatal) return 2;
  const bool ansi_end = resolve_ansi(options.end_screen);
  const bool raw_output = resolve_raw(options.end_screen);

  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  std::string reason;
  if (SDL_Init(0) != 0 || !open_display(reason)) {
    say_no_display(options, reason.empty() ? SDL_GetError() : reason);
    SDL_Quit();
    return 1;
  }
  const WindowSize size = initial_window_size(options.scale.value_or(2), options.aspect);
  const std::string title =
      options.image_name.empty() ? "vgaintro" : "vgaintro - " + options.image_name;
  std::unique_ptr<SDL_Window, SdlDeleter> window(SDL_CreateWindow(
      title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width, size.height,
      SDL_WINDOW_RESIZABLE | (options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0)));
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
    run_emulation(image, host, ansi_end, ended, failed);
    emulation_done.store(true);
  });

  Screen screen(window.get(), renderer.get(), options.aspect, font);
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

  // Milliseconds until a new frame may be in the hand-off: the emulation thread publishes it
  // right after its retrace is due, so look a millisecond later.
  const auto next_frame_ms = [&] {
    const auto due = host.next_retrace_due() + std::chrono::milliseconds(1);
    const auto ms =
        std::chrono::ceil<std::chrono::milliseconds>(due - std::chrono::steady_clock::now());
    return static_cast<int>(std::clamp<std::int64_t>(ms.count(), 1, 15));
  };

  while (!quit) {
    SDL_Event event;
    bool got = SDL_WaitEventTimeout(&event, closing ? next_blink_ms() : next_frame_ms()) != 0;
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
      got = SDL_PollEvent(&event) != 0;
    }
    if (quit) break;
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
  if (pacing_log != nullptr && *pacing_log != '\0') write_pacing_log(pacing_log, host.pacing_log());
  renderer.reset();
  window.reset();
  SDL_Quit();
  if (failed.load()) return 1;
  return ended.load() ? host.exit_code() : 0;
}

}  // namespace vgaintro::host::window
