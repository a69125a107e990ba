// The one interface every recording format implements: the recorder asks a sink which frames it
// wants and in what form, hands them over in order, and finally finishes it (flush, close,
// rename into place). A sink dropped without finish() leaves nothing behind.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "render/colour.hpp"

namespace vgaintro::record {

enum class PixelForm {
  rgb,              // packed RGB at the requested size
  indices,          // colour indices at the requested size, with the frame's palette
  display_indices,  // colour indices at the display's own size (320x400 or 720x400)
};

struct FrameRequest {
  PixelForm form = PixelForm::rgb;
  int width = 0;  // unused for display_indices
  int height = 0;
  // Frames whose number is a multiple of this are wanted (2: every second retrace).
  std::uint64_t keep_every = 1;
};

struct RecordedFrame {
  std::uint64_t number = 0;  // the retrace it shows, counted from the first
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;        // 3 bytes per pixel (rgb) or 1 (indices)
  std::array<render::Rgb, 256> palette{};  // for indexed forms
};

class FrameSink {
 public:
  virtual ~FrameSink() = default;

  [[nodiscard]] virtual FrameRequest request() const = 0;

  // Frames arrive in increasing number, only those the request keeps. Throws
  // std::runtime_error naming the file and the library's error.
  virtual void write(const RecordedFrame& frame) = 0;

  // The recording holds `total_frames` retraces: flushes the encoder, closes the file and puts
  // it in place. Throws std::runtime_error.
  virtual void finish(std::uint64_t total_frames) = 0;

  // What was written, for the summary line (after finish).
  [[nodiscard]] virtual std::uint64_t bytes_written() const = 0;
  [[nodiscard]] virtual std::string description() const = 0;
};

}  // namespace vgaintro::record
