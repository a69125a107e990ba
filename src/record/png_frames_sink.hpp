// One PNG per retrace (000000.png, 000001.png, ...) in a directory, for archives: the display's
// own 320x400 scan lines (720x400 dots in text mode) as colour indices with that retrace's
// palette, exact, and a pHYs chunk giving the pixel aspect. The frames go into a temporary
// directory beside the target, which is renamed to it once complete; an existing target
// must be an empty directory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "io/folder_beside.hpp"
#include "record/frame_sink.hpp"
#include "record/recording_metadata.hpp"

namespace vgaintro::record {

class PngFramesSink : public FrameSink {
 public:
  // Every frame carries `metadata` as text chunks.
  PngFramesSink(std::filesystem::path target, bool four_by_three, RecordingMetadata metadata = {});

  [[nodiscard]] FrameRequest request() const override;
  void write(const RecordedFrame& frame) override;
  void finish(std::uint64_t total_frames) override;
  [[nodiscard]] std::uint64_t bytes_written() const override { return bytes_; }
  [[nodiscard]] std::string description() const override;

 private:
  std::filesystem::path target_;
  std::optional<io::FolderBeingWritten> temporary_;  // until the frames take the target's name
  bool four_by_three_;
  RecordingMetadata metadata_;
  std::uint64_t frames_ = 0;
  std::uint64_t bytes_ = 0;
};

// The file name of frame `number`: six digits, more when the count needs them.
std::string png_frame_name(std::uint64_t number);

}  // namespace vgaintro::record
