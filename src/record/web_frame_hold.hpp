// Holds the last two frames of a web recording until their delays are known (a frame's delay
// runs until the next frame, and the last retrace may have to fold into the frame before it).
#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "record/frame_sink.hpp"
#include "record/web_timing.hpp"

namespace vgaintro::record {

class WebFrameHold {
 public:
  // Takes `frame`; calls emit(frame, delay_hundredths) for a frame whose delay is now known.
  template <typename Emit>
  void add(const RecordedFrame& frame, Emit&& emit) {
    if (count_ == 2) {
      emit(held_[0], delay_hundredths(held_[0].number, held_[1].number));
      std::swap(held_[0], held_[1]);
      count_ = 1;
    }
    held_[static_cast<std::size_t>(count_)].number = frame.number;
    held_[static_cast<std::size_t>(count_)].width = frame.width;
    held_[static_cast<std::size_t>(count_)].height = frame.height;
    held_[static_cast<std::size_t>(count_)].pixels.assign(frame.pixels.begin(), frame.pixels.end());
    held_[static_cast<std::size_t>(count_)].palette = frame.palette;
    ++count_;
  }

  // The recording ends after `total` retraces: emits what is held.
  template <typename Emit>
  void finish(std::uint64_t total, Emit&& emit) {
    if (count_ == 2) {
      if (total - held_[1].number < kWebKeepEvery) {
        emit(held_[0], delay_hundredths(held_[0].number, total));
        count_ = 0;
        return;
      }
      emit(held_[0], delay_hundredths(held_[0].number, held_[1].number));
      std::swap(held_[0], held_[1]);
      count_ = 1;
    }
    if (count_ == 1) emit(held_[0], delay_hundredths(held_[0].number, total));
    count_ = 0;
  }

 private:
  std::array<RecordedFrame, 2> held_;
  int count_ = 0;
};

}  // namespace vgaintro::record
