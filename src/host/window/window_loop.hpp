// Everything the window does while it is open: at each retrace of the presentation (on the
// presentation's thread, see RetraceListener) and, once the presentation has ended, around its
// closing screen until a key or the close button ends it.
#pragma once

#include <SDL.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <optional>
#include <vector>

#include "host/image_feed.hpp"
#include "host/window/display_frame.hpp"
#include "host/window/realtime_host.hpp"
#include "host/window/window_screen.hpp"
#include "pc/pc.hpp"
#include "render/text_mode.hpp"

namespace vgaintro::host::window {

class WindowLoop : public RetraceListener {
 public:
  // `stop_requested`: set by a signal handler when the player is asked to end.
  WindowLoop(WindowScreen& screen, bool have_font, const volatile std::sig_atomic_t& stop_requested)
      : screen_(screen), have_font_(have_font), stop_requested_(stop_requested) {}

  void attach(RealtimeHost& host) { host_ = &host; }
  [[nodiscard]] bool quit() const { return quit_ || stop_requested_ != 0; }
  [[nodiscard]] bool failed() const { return failed_; }

  // Looks at `feed` at every frame shown, now and then while retraces pass unseen, and during
  // the closing screen: an image it gives ends the run (or the closing screen) in this window.
  void watch_for_images(ImageFeed* feed) { feed_ = feed; }
  [[nodiscard]] bool image_waiting() const { return waiting_.has_value(); }
  // The image that came, for the next run in this window, which starts afresh.
  image::IntroImage take_image();

  void retrace_due(pc::Pc& pc, bool behind) override;
  void retraces_pass_unseen() override { look_for_image(); }
  // A waiting image stops the run as a signal does, even between retraces.
  [[nodiscard]] bool stop_requested() const override {
    return stop_requested_ != 0 || waiting_.has_value();
  }

  // The presentation has ended and left `pc` as it is: its text screen stays in the window,
  // blinking on at the emulated frame rate, until a key is pressed or the window is closed.
  void show_closing_screen(const pc::Pc& pc);

 private:
  // Frames left undrawn in a row at most while the emulation catches up.
  static constexpr int kMaxSkippedFrames = 4;
  // The events already pumped in, one at a time (SDL_PollEvent would pump the connection again
  // for each); SDL also queues events of its own, such as those of a window size it set.
  void take_queued_events(pc::Pc* pc);

  // True once an image waits (looking at the feed when none does yet).
  bool look_for_image();

  // `pc`: the presentation's, while it runs; null during the closing screen.
  void handle(const SDL_Event& event, pc::Pc* pc);

  static void send_keys(pc::Pc& pc, const std::vector<std::uint8_t>& bytes) {
    for (std::uint8_t b : bytes) pc.keyboard_controller().receive(b);
  }

  // The release of a key the window kept for itself (F11, F12) is not passed on either.
  bool swallow(SDL_Scancode s, bool on) {
    auto& word = swallowed_releases_[s / 64];
    const std::uint64_t bit = std::uint64_t{1} << (s % 64);
    const bool was = word & bit;
    word = on ? (word | bit) : (word & ~bit);
    return was;
  }

  // Blinking in the closing screen goes on at the emulated frame rate, counted on from the
  // presentation's last frame.
  std::uint64_t closing_frame() const;
  // Milliseconds until the cursor next changes (every 8 frames, about 114 ms).
  int next_blink_ms() const;

  WindowScreen& screen_;
  bool have_font_;
  const volatile std::sig_atomic_t& stop_requested_;
  RealtimeHost* host_ = nullptr;
  ImageFeed* feed_ = nullptr;
  std::optional<image::IntroImage> waiting_;
  FrameCapture capture_;  // a frame that shows nothing new is not drawn again
  DisplayFrame frame_;    // what the window shows
  render::BlinkPhase phase_{};
  bool redraw_ = false;
  bool quit_ = false;
  bool failed_ = false;
  bool closing_ = false;
  int skipped_ = 0;
  std::chrono::steady_clock::time_point closing_since_;
  std::uint64_t closing_first_frame_ = 0;
  std::uint64_t swallowed_releases_[(SDL_NUM_SCANCODES + 63) / 64] = {};
};

}  // namespace vgaintro::host::window
