// What a recording is written as: the format (from the output name or given), the frame size
// and the encoder settings, and the sink that writes it.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "record/frame_sink.hpp"
#include "record/recording_metadata.hpp"

namespace vgaintro::record {

enum class Format { mp4, mkv, webm, gif, apng, png };
enum class Aspect { four_by_three, square };

// A choice the recording cannot be made with; the message says which and what to give.
class RecordingSetupError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

std::optional<Format> format_named(std::string_view name);
std::string_view format_name(Format format);

// The format an output name asks for: its extension (.mp4 .m4v .mkv .webm .gif .apng, .png for
// an animated PNG), or PNG frames for a name ending in '/' or an existing directory.
std::optional<Format> format_of_output(const std::filesystem::path& output);

struct FrameSize {
  int width = 0;
  int height = 0;
  friend bool operator==(FrameSize, FrameSize) = default;
};

// The aspect a format gets when none is given: 4:3 for video, square pixels for the web formats
// (GIF and APNG, 640x400 by default).
Aspect default_aspect(Format format);

// The frame size: `size` as given, else `scale` times 320x240 (4:3) or 320x200 (square), else
// the format's default: 1600x1200 at 4:3 for video (each scan line pixel an exact 5x3 block),
// 640x400 for the web formats. PNG frames always have the display's own size.
FrameSize frame_size(Format format, Aspect aspect, std::optional<int> scale,
                     std::optional<FrameSize> size);

// "WxH" as a frame size; throws RecordingSetupError.
FrameSize parse_frame_size(std::string_view text);

struct SinkSettings {
  Format format = Format::mp4;
  Aspect aspect = Aspect::four_by_three;
  FrameSize size{1600, 1200};
  std::optional<std::string> quality;  // a CRF number, or "lossless"
  std::optional<std::string> chroma;   // "420" or "444"
  std::optional<std::string> codec;    // Matroska: "h264" or "ffv1"
  RecordingMetadata metadata;          // written where the format has a place for it
  // The video encoder's threads (default: the format's own choice). Many recordings side by
  // side take a few each; a fixed number keeps the bytes the same on every machine (x264's
  // frame threads shape its output).
  std::optional<int> encoder_threads;
  // MP4: x264's preset (default "fast"); a faster one for sample videos of many intros.
  std::optional<std::string> preset;
};

// Opens the libraries that the encoder of `format` needs, unless they are open already (FFmpeg's
// for every format but GIF and PNG frames). Throws io::MissingLibrary naming what is missing.
void open_encoder_libraries(Format format);

// Opens the sink that writes `output`; throws RecordingSetupError for a setting the format does
// not take, std::runtime_error when the file cannot be opened.
std::unique_ptr<FrameSink> open_sink(const std::filesystem::path& output,
                                     const SinkSettings& settings);

}  // namespace vgaintro::record
