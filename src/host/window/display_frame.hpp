// One finished frame of the emulated display, handed from the emulation thread to the window,
// and the hand-off itself: the newest frame wins, and nothing is allocated once the three
// frames have their buffers.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "pc/pc.hpp"
#include "render/mode13_scanout.hpp"
#include "render/text_mode.hpp"

namespace vgaintro::host::window {

struct DisplayFrame {
  std::uint64_t retrace = 0;  // emulated frame number since power-on
  std::uint8_t mode = 0x03;
  bool closing = false;  // the presentation has ended: this is what it left on screen
  std::array<std::uint8_t, 768> dac{};
  // Mode 13h: the 320 x 400 scan lines as the display reads them, and the raw 320 x 200 frame.
  render::IndexedScreen scan_lines;
  std::vector<std::uint8_t> raw_frame;
  // Mode 03h.
  render::TextScreen text;
};

void capture_display_frame(const pc::Pc& pc, DisplayFrame& frame);

// True when the two frames show the same picture (the frame number aside).
bool same_picture(const DisplayFrame& a, const DisplayFrame& b);

class FrameExchange {
 public:
  // The frame the emulation thread fills next.
  DisplayFrame& back() { return frames_[back_]; }

  // Offers the back frame to the window, replacing one it has not taken yet. Returns true when
  // the window had taken the previous one, i.e. it may be waiting and needs waking.
  bool publish() {
    std::lock_guard lock(mutex_);
    std::swap(back_, pending_);
    const bool was_taken = !fresh_;
    fresh_ = true;
    return was_taken;
  }

  // The newest frame, if one arrived since the last call: true and `front()` is it.
  bool take() {
    std::lock_guard lock(mutex_);
    if (!fresh_) return false;
    std::swap(front_, pending_);
    fresh_ = false;
    return true;
  }
  [[nodiscard]] const DisplayFrame& front() const { return frames_[front_]; }

 private:
  std::mutex mutex_;
  std::array<DisplayFrame, 3> frames_;
  int back_ = 0, pending_ = 1, front_ = 2;
  bool fresh_ = false;
};

}  // namespace vgaintro::host::window
