// vgaintro record [IMAGE] -o OUT: the headless run written as a video, a GIF, an APNG or PNG
// frames, one frame per retrace.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/commands.hpp"
#include "app/exit_status.hpp"
#include "demo/demo_intro.hpp"
#include "host/key_script.hpp"
#include "host/recorder.hpp"
#include "image/executable_form.hpp"
#include "pc/video_timing.hpp"
#include "record/recording_format.hpp"

namespace vgaintro::app {

namespace {

// Without --max-retraces a recording is given up this long after its ending key: time enough for
// any exit transition, and a bound on the file of an intro that ignores the key.
constexpr double kDefaultBoundAfterEndingKeySeconds = 60.0;

struct RecordArguments {
  std::string image;
  std::string output;
  std::string keys;
  double length_seconds = 20.0;
  double end_seconds = 4.0;
  std::string size;
  std::optional<int> scale;
  std::string aspect;
  std::string format;
  std::optional<std::string> quality;
  std::optional<std::string> chroma;
  std::optional<std::string> codec;
  std::optional<std::uint64_t> max_retraces;
};

std::uint64_t frames_in(double seconds) {
  return static_cast<std::uint64_t>(
      std::llround(seconds * static_cast<double>(pc::kFrameRateNumerator) /
                   static_cast<double>(pc::kFrameRateDenominator)));
}

int bad_usage(const std::string& message) {
  std::fprintf(stderr, "vgaintro record: %s\n", message.c_str());
  return kExitBadInput;
}

// The first retrace at which the script presses a key that ends the presentation.
std::optional<std::uint64_t> first_ending_key(const std::vector<host::KeyEvent>& keys) {
  for (const host::KeyEvent& key : keys) {
    for (const char* name : {"esc", "kp-", "kp+"}) {
      if (key.byte == host::make_code_of(name)) return key.wait_index;
    }
  }
  return std::nullopt;
}

std::string file_size_text(std::uint64_t bytes) {
  char text[32];
  if (bytes >= 1024 * 1024) {
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  } else {
    std::snprintf(text, sizeof text, "%.1f KB", static_cast<double>(bytes) / 1024.0);
  }
  return text;
}

int record(const RecordArguments& args) {
  host::RecordOptions options;
  try {
    options.keys = host::parse_key_script(args.keys);
  } catch (const host::KeyScriptError& e) {
    return bad_usage(e.what());
  }
  const std::optional<std::uint64_t> ending = first_ending_key(options.keys);
  const std::uint64_t end_frame = ending.value_or(frames_in(args.length_seconds));
  if (!ending) {
    const std::uint8_t esc = *host::make_code_of("esc");
    options.keys.push_back(host::KeyEvent{end_frame, esc});
    options.keys.push_back(host::KeyEvent{end_frame + 1, static_cast<std::uint8_t>(esc | 0x80)});
  }
  options.closing_frames = frames_in(args.end_seconds);
  options.max_retraces =
      args.max_retraces.value_or(end_frame + frames_in(kDefaultBoundAfterEndingKeySeconds));
  options.show_progress = isatty(STDERR_FILENO) == 1;
  options.expected_frames = end_frame + options.closing_frames;

  record::SinkSettings settings;
  std::unique_ptr<record::FrameSink> sink;
  try {
    std::optional<record::Format> format = args.format.empty()
                                               ? record::format_of_output(args.output)
                                               : record::format_named(args.format);
    if (!format) {
      return bad_usage("cannot tell the format of '" + args.output +
                       "' from its name; give --format mp4, mkv, webm, gif, apng or png");
    }
    settings.format = *format;
    if (args.aspect.empty()) {
      settings.aspect = record::default_aspect(*format);
    } else if (args.aspect == "4:3") {
      settings.aspect = record::Aspect::four_by_three;
    } else if (args.aspect == "square") {
      settings.aspect = record::Aspect::square;
    } else {
      return bad_usage("--aspect takes 4:3 or square, not '" + args.aspect + "'");
    }
    std::optional<record::FrameSize> size;
    if (!args.size.empty()) size = record::parse_frame_size(args.size);
    settings.size = record::frame_size(*format, settings.aspect, args.scale, size);
    settings.quality = args.quality;
    settings.chroma = args.chroma;
    settings.codec = args.codec;
    // The image first: a bad image is bad input whatever the output.
    image::IntroImage image =
        args.image.empty() ? demo::make_demo_intro() : image::load_image_file(args.image);
    sink = record::open_sink(args.output, settings);
    const host::RecordResult result = host::record_run(std::move(image), options, *sink);
    if (result.stopped_by_signal != 0) {
      sink.reset();  // removes the partial output
      std::fputs("vgaintro: recording stopped; nothing was written\n", stderr);
      std::signal(result.stopped_by_signal, SIG_DFL);
      std::raise(result.stopped_by_signal);
      return kExitRunFailure;
    }
    const double seconds = static_cast<double>(result.frames) *
                           static_cast<double>(pc::kFrameRateDenominator) /
                           static_cast<double>(pc::kFrameRateNumerator);
    std::fprintf(stderr, "vgaintro: recorded %llu frames (%.2f s) as %s to '%s' (%s)\n",
                 static_cast<unsigned long long>(result.frames), seconds,
                 sink->description().c_str(), args.output.c_str(),
                 file_size_text(sink->bytes_written()).c_str());
    if (!result.ended) {
      std::fprintf(stderr,
                   "vgaintro: stopped at retrace %llu by --max-retraces; the presentation had not "
                   "ended (the recording holds what it showed until then)\n",
                   static_cast<unsigned long long>(result.frames));
      return kExitRetraceBound;
    }
    return result.exit_status;
  } catch (const record::RecordingSetupError& e) {
    return bad_usage(e.what());
  } catch (const image::ImageFileError& e) {
    std::fprintf(stderr, "vgaintro: %s\n", e.what());
    return kExitBadInput;
  }
}

}  // namespace

std::function<int()> add_record_command(CLI::App& app) {
  auto args = std::make_shared<RecordArguments>();
  CLI::App* cmd = app.add_subcommand(
      "record",
      "Record an intro (the built-in demo when none is given) to a video, a GIF, an APNG or PNG "
      "frames: the headless run, one frame per retrace.");
  cmd->add_option("IMAGE", args->image,
                  "intro image: an executable (191,358 bytes) or a raw image (191,134 bytes)");
  cmd->add_option("-o,--output", args->output,
                  "output file (.mp4 .mkv .webm .gif .apng/.png), or DIR/ for PNG frames")
      ->required();
  cmd->add_option("--keys", args->keys,
                  "key script as for play --headless: KEY@N,... (" + host::key_names() + ")");
  cmd->add_option("--length", args->length_seconds,
                  "seconds of emulated time before Esc is pressed, unless --keys ends the intro")
      ->check(CLI::Range(0.0, 86400.0))
      ->capture_default_str();
  cmd->add_option("--end-seconds", args->end_seconds, "seconds the closing text screen is held")
      ->check(CLI::Range(0.0, 3600.0))
      ->capture_default_str();
  auto* size = cmd->add_option("--size", args->size,
                               "frame size WIDTHxHEIGHT, each 1..8192 (sharp bilinear unless a "
                               "whole multiple)");
  cmd->add_option("--scale", args->scale, "frame size as N times 320x240 (4:3) or 320x200 (square)")
      ->check(CLI::Range(1, 16))
      ->excludes(size);
  cmd->add_option("--aspect", args->aspect,
                  "4:3 (default for video and PNG frames) or square (default for GIF and APNG)");
  cmd->add_option("--format", args->format, "mp4, mkv, webm, gif, apng or png (frames)")
      ->check(CLI::IsMember({"mp4", "mkv", "webm", "gif", "apng", "png"}));
  cmd->add_option("--quality", args->quality,
                  "mp4: CRF 0..51 (default 18); webm: CRF 0..63 (default 31) or lossless");
  cmd->add_option("--chroma", args->chroma, "mp4, webm: 420 (default, plays everywhere) or 444")
      ->check(CLI::IsMember({"420", "444"}));
  cmd->add_option("--codec", args->codec, "mkv: h264 (lossless RGB, default) or ffv1")
      ->check(CLI::IsMember({"h264", "ffv1"}));
  cmd->add_option("--max-retraces", args->max_retraces,
                  "give the run up at retrace N (exit status 3); default 60 s after the ending "
                  "key");
  cmd->footer(
      "The recording is the headless run: frame N is what 'play --headless --snapshot-at N'\n"
      "writes as screen.png. Ctrl-C stops it and removes the partial output.");
  return [args] { return record(*args); };
}

}  // namespace vgaintro::app
