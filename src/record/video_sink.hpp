// Video files through libavcodec and libavformat: MP4 (H.264), Matroska (lossless RGB H.264 or
// FFV1), WebM (VP9) and APNG. One frame per retrace at the exact 125875/1796 Hz (APNG: the web
// timing, every second retrace in hundredths). The muxer writes to the temporary file beside
// the target; finish() flushes the encoder, writes the trailer, closes and renames.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "record/frame_sink.hpp"
#include "record/recording_metadata.hpp"

namespace vgaintro::record {

struct VideoSettings {
  std::string container;     // libavformat muxer name: mp4, matroska, webm, apng
  std::string codec;         // libavcodec encoder name: libx264, libx264rgb, ffv1, libvpx-vp9, apng
  std::string pixel_format;  // what the encoder is fed: yuv420p, yuv444p, rgb24, bgr0, gbrp
  std::map<std::string, std::string> codec_options;  // crf, preset, qp, lossless, ...
  int width = 1600;
  int height = 1200;
  bool web_timing = false;     // APNG: every second retrace, delays in hundredths
  RecordingMetadata metadata;  // the container's title and comment tags
};

class VideoSink : public FrameSink {
 public:
  VideoSink(const std::filesystem::path& target, const VideoSettings& settings);
  ~VideoSink() override;

  [[nodiscard]] FrameRequest request() const override;
  void write(const RecordedFrame& frame) override;
  void finish(std::uint64_t total_frames) override;
  [[nodiscard]] std::uint64_t bytes_written() const override;
  [[nodiscard]] std::string description() const override;

 private:
  struct Encoder;
  std::unique_ptr<Encoder> encoder_;
};

}  // namespace vgaintro::record
