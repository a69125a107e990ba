/*
 * Turns each retrace into one round of work: queued events are handled, a new image is looked for,
 * and the picture is drawn only if something changed. Once the presentation is over, the same
 * event handling serves a loop that sleeps from blink to blink. Both paths share the frame, the
 * blink phase and the redraw flag, and both stop on a quit or a waiting image, which take_image
 * then hands over while clearing the state of the old run.
 */
#include "host/window/window_loop.hpp"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <utility>

#include "host/window/key_mapping.hpp"
#include "host/window/sdl_library.hpp"
#include "pc/video_timing.hpp"

namespace vgaintro::host::window {

void WindowLoop::retrace_due(pc::Pc& pc, bool behind) {
  // Nothing may leave here as an exception: the presentation may be guest code run by a C
  // library, whose frames an exception must not cross.
  try {
    sdl().SDL_PumpEvents();
    take_queued_events(&pc);
    if (quit() || look_for_image()) {
      host_->abandon();
      return;
    }
    // Behind the wall clock: the emulation goes on without drawing for a few frames.
    if (behind && skipped_ < kMaxSkippedFrames) {
      // Events were handled above even for a skipped frame, so keys stay responsive; after four
      // skips in a row the fifth late frame is drawn.
      ++skipped_;
      return;
    }
    skipped_ = 0;
    if (capture_.capture(pc, frame_)) {
      phase_ = render::blink_phase_at(frame_.retrace);
      // Or-ed in, because an expose or resize event may already have asked for a redraw of an
      // unchanged frame.
      redraw_ |= screen_.show(frame_, phase_);
    }
    if (redraw_) {
      screen_.present();
      redraw_ = false;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vgaintro: the window stopped: %s\n", e.what());
    failed_ = true;
    quit_ = true;
    host_->abandon();
  }
}

void WindowLoop::show_closing_screen(const pc::Pc& pc) {
  if (!have_font_ || quit()) return;
  capture_display_frame(pc, frame_);
  closing_ = true;
  // Taken together with the frame number below: closing_frame() adds the time elapsed since this
  // moment to that number.
  closing_since_ = std::chrono::steady_clock::now();
  closing_first_frame_ = frame_.retrace;
  redraw_ = true;
  while (!quit() && !look_for_image()) {
    phase_ = render::blink_phase_at(closing_frame());
    redraw_ |= screen_.show(frame_, phase_);
    if (redraw_) {
      screen_.present();
      redraw_ = false;
    }
    SDL_Event event;
    if (sdl().SDL_WaitEventTimeout(&event, next_blink_ms()) != 0) {
      handle(event, nullptr);
      take_queued_events(nullptr);
    }
  }
}

bool WindowLoop::look_for_image() {
  // An image already waiting is kept, and the feed is not asked again until take_image() empties
  // the slot.
  if (feed_ != nullptr && !waiting_) waiting_ = feed_->take();
  return waiting_.has_value();
}

// Call only while image_waiting() is true, since the optional is dereferenced unchecked.
image::IntroImage WindowLoop::take_image() {
  image::IntroImage image = std::move(*waiting_);
  waiting_.reset();
  // The window stays as it is (size, full screen, keys held); what it showed is drawn anew.
  // The captures start over with the new machine: the frame's rows carry the old one's marks.
  capture_ = FrameCapture{};
  frame_ = DisplayFrame{};
  closing_ = false;
  skipped_ = 0;
  redraw_ = true;
  screen_.invalidate();
  return image;
}

void WindowLoop::take_queued_events(pc::Pc* pc) {
  SDL_Event event;
  while (sdl().SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    handle(event, pc);
  }
}

void WindowLoop::handle(const SDL_Event& event, pc::Pc* pc) {
  switch (event.type) {
    case SDL_QUIT:
      quit_ = true;
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        screen_.invalidate();
        redraw_ = true;
      }
      break;
    case SDL_KEYDOWN: {
      const SDL_Scancode s = event.key.keysym.scancode;
      const bool alt = event.key.keysym.mod & KMOD_ALT;
      if (s == SDL_SCANCODE_F11 ||
          (alt && (s == SDL_SCANCODE_RETURN || s == SDL_SCANCODE_KP_ENTER))) {
        swallow(s, true);
        if (!event.key.repeat) screen_.toggle_fullscreen();
      } else if (s == SDL_SCANCODE_F12) {
        swallow(s, true);
        if (!event.key.repeat) screen_.screenshot(frame_, phase_);
      } else if (closing_) {
        // A repeat comes from a key still held since the presentation, which must not dismiss the
        // closing screen before it is seen.
        if (!event.key.repeat) quit_ = true;
      } else if (pc != nullptr) {
        send_keys(*pc, set1_bytes(s, event.key.repeat ? KeyAction::repeat : KeyAction::press));
      }
      break;
    }
    case SDL_KEYUP: {
      const SDL_Scancode s = event.key.keysym.scancode;
      // swallow() comes first so that the mark is cleared in every case; it also catches Enter
      // released after Alt.
      if (!swallow(s, false) && !closing_ && pc != nullptr) {
        send_keys(*pc, set1_bytes(s, KeyAction::release));
      }
      break;
    }
    default:
      break;
  }
}

std::uint64_t WindowLoop::closing_frame() const {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::steady_clock::now() - closing_since_)
                      .count();
  return closing_first_frame_ + static_cast<std::uint64_t>(ns) * pc::kFrameRateNumerator /
                                    (pc::kFrameRateDenominator * 1'000'000'000ull);
}

int WindowLoop::next_blink_ms() const {
  // With a first frame of 1003 and frame 1010 now, the next multiple of 8 is 1016, due 13 frames
  // after closing_since_.
  const std::uint64_t next = (closing_frame() / 8 + 1) * 8 - closing_first_frame_;
  const auto due =
      closing_since_ + std::chrono::nanoseconds(next * pc::kFrameRateDenominator *
                                                1'000'000'000ull / pc::kFrameRateNumerator);
  const auto ms =
      std::chrono::ceil<std::chrono::milliseconds>(due - std::chrono::steady_clock::now());
  // At least 1 ms, so that a deadline already past does not make the loop spin.
  return static_cast<int>(std::clamp<std::int64_t>(ms.count(), 1, 1000));
}

}  // namespace vgaintro::host::window
