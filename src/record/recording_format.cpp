/*
 * Turns what the user typed into a Format, a frame size and encoder settings, and opens the sink
 * that writes them. The lookups answer nullopt for an unknown name or ending, while a value that
 * cannot be used throws RecordingSetupError with the option in its message. open_sink refuses
 * options that do not fit GIF or PNG frames itself; for the other formats video_settings does so
 * while it translates the settings into FFmpeg names. Both checks run before the sink is
 * constructed, so a bad option is reported before any output is opened.
 */
#include "record/recording_format.hpp"

#include <charconv>
#include <system_error>

#include "record/gif_sink.hpp"
#include "record/png_frames_sink.hpp"
#include "record/video_libraries.hpp"
#include "record/video_sink.hpp"

namespace vgaintro::record {

namespace {

constexpr int kLargestSide = 8192;

// Here "png" means a directory of PNG frames and "apng" one animated file. In format_of_output the
// extension .png gives the animated file instead.
constexpr std::array<std::pair<std::string_view, Format>, 6> kFormatNames{{
    {"mp4", Format::mp4},
    {"mkv", Format::mkv},
    {"webm", Format::webm},
    {"gif", Format::gif},
    {"apng", Format::apng},
    {"png", Format::png},
}};

// APNG is left out although VideoSink writes it too: its default size and aspect are those of the
// web formats.
bool is_video(Format format) {
  return format == Format::mp4 || format == Format::mkv || format == Format::webm;
}

// The whole text must be a decimal int. from_chars takes no leading space or plus sign, so "18.5"
// stops at the point and gives nullopt, as do an empty text and a number too large for int.
std::optional<int> parse_int(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A CRF in range, from --quality; `fallback` without one.
std::string crf(const SinkSettings& s, int fallback, int largest) {
  if (!s.quality) return std::to_string(fallback);
  const auto value = parse_int(*s.quality);
  if (!value || *value < 0 || *value > largest) {
    throw RecordingSetupError("--quality for " + std::string(format_name(s.format)) +
                              " is a CRF from 0 (best) to " + std::to_string(largest) + ", not '" +
                              *s.quality + "'");
  }
  // Printed from the parsed number, so "018" reaches the encoder as "18".
  return std::to_string(*value);
}

// Without --chroma the answer is 4:2:0.
bool chroma_444(const SinkSettings& s) {
  if (!s.chroma) return false;
  if (*s.chroma == "444") return true;
  if (*s.chroma == "420") return false;
  throw RecordingSetupError("--chroma takes 420 or 444, not '" + *s.chroma + "'");
}

void refuse(bool given, const std::string& option, Format format, const std::string& why) {
  if (given) {
    throw RecordingSetupError(option + " does not apply to " + std::string(format_name(format)) +
                              ": " + why);
  }
}

// An option that would have no effect is refused rather than dropped, so the user learns that the
// recording would not follow it.
VideoSettings video_settings(const SinkSettings& s) {
  VideoSettings v;
  v.metadata = s.metadata;
  v.width = s.size.width;
  v.height = s.size.height;
  // MP4 replaces this "0" with its own default of 8 below.
  const std::string threads =
      s.encoder_threads ? std::to_string(*s.encoder_threads) : "0";  // as many as the machine has
  switch (s.format) {
    case Format::mp4:
      v.container = "mp4";
      v.codec = "libx264";
      v.pixel_format = chroma_444(s) ? "yuv444p" : "yuv420p";
      // x264 holds a picture per frame thread and per lookahead frame: at 1600x1200 its
      // defaults take about 800 MB for no gain in speed here; these about 400 MB.
      v.codec_options = {{"crf", crf(s, 18, 51)},
                         {"preset", s.preset.value_or("fast")},
                         {"threads", s.encoder_threads ? threads : "8"},
                         {"rc-lookahead", "10"}};
      refuse(s.codec.has_value(), "--codec", s.format, "MP4 is H.264");
      break;
    case Format::mkv: {
      v.container = "matroska";
      const std::string codec = s.codec.value_or("h264");
      if (codec == "h264") {
        // The RGB variant of x264 takes the pixels without a conversion to YUV, whose rounding
        // would lose exactness even at qp 0. With rgb24 the sink also needs no swscale step.
        v.codec = "libx264rgb";
        v.pixel_format = "rgb24";
        v.codec_options = {{"qp", "0"}, {"preset", "ultrafast"}, {"threads", threads}};
      } else if (codec == "ffv1") {
        v.codec = "ffv1";
        // The same 8-bit colours in another byte order, so the conversion loses nothing.
        v.pixel_format = "bgr0";
        v.codec_options = {{"level", "3"}, {"slices", "16"}, {"threads", threads}};
      } else {
        throw RecordingSetupError("--codec for mkv takes h264 or ffv1, not '" + codec + "'");
      }
      refuse(s.quality.has_value(), "--quality", s.format, "Matroska recordings are lossless");
      refuse(s.chroma.has_value(), "--chroma", s.format, "Matroska recordings are full RGB");
      break;
    }
    case Format::webm:
      v.container = "webm";
      v.codec = "libvpx-vp9";
      refuse(s.codec.has_value(), "--codec", s.format, "WebM is VP9");
      // Tested before crf() sees the text, which accepts numbers alone. A missing --quality
      // compares unequal and takes the CRF branch.
      if (s.quality == "lossless") {
        refuse(s.chroma.has_value(), "--chroma", s.format, "lossless WebM is full RGB");
        v.pixel_format = "gbrp";
        v.codec_options = {{"lossless", "1"}};
      } else {
        v.pixel_format = chroma_444(s) ? "yuv444p" : "yuv420p";
        // With a bit rate of zero libvpx aims at constant quality; with a rate set, the CRF would
        // merely limit the quality.
        v.codec_options = {{"crf", crf(s, 31, 63)}, {"b", "0"}};
      }
      v.codec_options.insert({{"deadline", "good"},
                              {"cpu-used", "4"},
                              {"row-mt", "1"},
                              {"tile-columns", "2"},
                              {"threads", threads}});
      break;
    case Format::apng:
      v.container = "apng";
      v.codec = "apng";
      v.pixel_format = "rgb24";
      // Makes VideoSink count time in hundredths of a second and ask for every kWebKeepEvery-th
      // retrace.
      v.web_timing = true;
      refuse(s.quality.has_value(), "--quality", s.format, "APNG is lossless");
      refuse(s.chroma.has_value(), "--chroma", s.format, "APNG is full RGB");
      refuse(s.codec.has_value(), "--codec", s.format, "APNG has one codec");
      break;
    case Format::gif:
    case Format::png:
      break;
  }
  // 4:2:0 stores one chroma sample for each 2x2 block of pixels, so 853x480 is refused while
  // 854x480 passes.
  if (v.pixel_format == "yuv420p" && (v.width % 2 != 0 || v.height % 2 != 0)) {
    throw RecordingSetupError("4:2:0 chroma needs an even width and height, not " +
                              std::to_string(v.width) + "x" + std::to_string(v.height) +
                              "; give an even --size or --chroma 444");
  }
  return v;
}

}  // namespace

// The match is exact: "MP4" and "m4v" give nullopt.
std::optional<Format> format_named(std::string_view name) {
  for (const auto& [text, format] : kFormatNames) {
    if (text == name) return format;
  }
  return std::nullopt;
}

std::string_view format_name(Format format) {
  for (const auto& [text, f] : kFormatNames) {
    if (f == format) return text;
  }
  return "?";
}

// A trailing slash is tested first because that directory need not exist yet. An existing
// directory comes before the extension, so a directory called clip.mp4 receives PNG frames. With
// the error code overload a path that does not exist simply counts as no directory.
std::optional<Format> format_of_output(const std::filesystem::path& output) {
  const std::string name = output.string();
  std::error_code ec;
  if (!name.empty() && name.back() == '/') return Format::png;
  if (std::filesystem::is_directory(output, ec)) return Format::png;
  std::string extension = output.extension().string();
  // Without the cast a byte above 127 could reach tolower as a negative value, which is undefined.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == ".mp4" || extension == ".m4v") return Format::mp4;
  if (extension == ".mkv") return Format::mkv;
  if (extension == ".webm") return Format::webm;
  if (extension == ".gif") return Format::gif;
  if (extension == ".apng" || extension == ".png") return Format::apng;
  return std::nullopt;
}

// For PNG frames the aspect does not resize anything; it ends up in the pHYs chunk.
Aspect default_aspect(Format format) {
  return is_video(format) || format == Format::png ? Aspect::four_by_three : Aspect::square;
}

FrameSize frame_size(Format format, Aspect aspect, std::optional<int> scale,
                     std::optional<FrameSize> size) {
  if (format == Format::png) {
    if (scale || size) {
      throw RecordingSetupError(
          "PNG frames have the display's own size (320x400 scan lines, 720x400 in text mode); "
          "leave out --size and --scale");
    }
    // 0x0 stands for the display's own size, as in the request of PngFramesSink.
    return FrameSize{};
  }
  // An explicit size wins over a scale when both are given.
  if (size) return *size;
  const bool four_by_three = aspect == Aspect::four_by_three;
  // A scale of 3 gives 960x720 at 4:3 and 960x600 with square pixels.
  if (scale) return FrameSize{320 * *scale, (four_by_three ? 240 : 200) * *scale};
  if (is_video(format)) return four_by_three ? FrameSize{1600, 1200} : FrameSize{1600, 1000};
  return four_by_three ? FrameSize{640, 480} : FrameSize{640, 400};
}

// Splits at the first lower-case x, so "640x480" gives 640 and 480. In "640x480x2" the second part
// is "480x2", which parse_int rejects.
FrameSize parse_frame_size(std::string_view text) {
  const auto x = text.find('x');
  const auto width = x == std::string_view::npos ? std::nullopt : parse_int(text.substr(0, x));
  const auto height = x == std::string_view::npos ? std::nullopt : parse_int(text.substr(x + 1));
  if (!width || !height || *width < 1 || *height < 1 || *width > kLargestSide ||
      *height > kLargestSide) {
    throw RecordingSetupError("--size takes WIDTHxHEIGHT, each 1.." + std::to_string(kLargestSide) +
                              ", not '" + std::string(text) + "'");
  }
  return FrameSize{*width, *height};
}

void open_encoder_libraries(Format format) {
  // Called for its effect: the first call loads the libraries, so a missing one shows up here
  // before a sink is made.
  if (format != Format::gif && format != Format::png) video_libraries();
}

std::unique_ptr<FrameSink> open_sink(const std::filesystem::path& output,
                                     const SinkSettings& settings) {
  // Only the bare "-" is caught; "./-" still names a file.
  if (output == "-") {
    throw RecordingSetupError("recordings go to a file, not standard output; give -o FILE");
  }
  switch (settings.format) {
    case Format::gif:
      refuse(settings.quality.has_value(), "--quality", settings.format, "GIF frames are exact");
      refuse(settings.chroma.has_value(), "--chroma", settings.format, "GIF is indexed colour");
      refuse(settings.codec.has_value(), "--codec", settings.format, "GIF has one codec");
      // The newline goes between title and comment when both have text. If either is empty the
      // plain sum is the other one, with no stray newline.
      return std::make_unique<GifSink>(
          output, settings.size.width, settings.size.height,
          settings.metadata.title.empty() || settings.metadata.comment().empty()
              ? settings.metadata.title + settings.metadata.comment()
              : settings.metadata.title + "\n" + settings.metadata.comment());
    case Format::png:
      refuse(settings.quality.has_value(), "--quality", settings.format, "PNG frames are exact");
      refuse(settings.chroma.has_value(), "--chroma", settings.format, "PNG frames are indexed");
      refuse(settings.codec.has_value(), "--codec", settings.format, "PNG has one codec");
      // The size is not passed on: this sink asks for frames of the display's own size.
      return std::make_unique<PngFramesSink>(output, settings.aspect == Aspect::four_by_three,
                                             settings.metadata);
    default:
      return std::make_unique<VideoSink>(output, video_settings(settings));
  }
}

}  // namespace vgaintro::record
