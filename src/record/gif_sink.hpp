// Animated GIF through libcgif, exact: every frame holds the display's colour indices (scaled
// by whole pixels only) and the palette of its retrace, so each decoded frame equals the
// recorded one. The first frame's palette is the global table; a frame whose palette differs
// carries it as a local table. Each frame stores only the rectangle that changed from the one
// before, and inside it the pixels whose colour did not change are transparent (colours are
// compared, not indices, so a palette change counts). Every second
// retrace is kept, with the delays of the web timing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "record/frame_sink.hpp"

namespace vgaintro::record {

class GifSink : public FrameSink {
 public:
  // `comment` (when not empty) goes into the file as a GIF comment.
  GifSink(const std::filesystem::path& target, int width, int height, std::string comment = {});
  ~GifSink() override;

  [[nodiscard]] FrameRequest request() const override;
  void write(const RecordedFrame& frame) override;
  void finish(std::uint64_t total_frames) override;
  [[nodiscard]] std::uint64_t bytes_written() const override;
  [[nodiscard]] std::string description() const override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vgaintro::record
