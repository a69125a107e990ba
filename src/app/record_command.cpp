// vgaintro record [IMAGE] -o OUT: the headless run written as a video, a GIF, an APNG or PNG
// frames, one frame per retrace.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.hpp"
#include "app/commands.hpp"
#include "app/exit_status.hpp"
#include "app/image_argument.hpp"
#include "app/key_list_option.hpp"
#include "host/key_script.hpp"
#include "host/recorder.hpp"
#include "io/decimal_number.hpp"
#include "pc/video_timing.hpp"
#include "record/recording_format.hpp"

namespace vgaintro::app {

namespace {

// Without --max-retraces a recording is given up this long after its ending key: time enough for
// any exit transition, and a bound on the file of an intro that ignores the key.
constexpr double kDefaultBoundAfterEndingKeySeconds = 60.0;

// Both limits are whole numbers: take_seconds prints them through a cast to long, which would drop
// a fraction.
constexpr double kLongestLengthSeconds = 86400;
constexpr double kLongestEndSeconds = 3600;
constexpr std::uint64_t kLargestScale = 16;

// The command line as parsed. An empty optional or an empty string means not given, and record
// then derives a value or leaves the default of the sink settings. The lengths and the engine
// start with the defaults named in the help.
struct RecordArguments {
  std::optional<std::string> image;
  std::optional<std::string> output;
  std::vector<host::KeyEvent> keys;
  double length_seconds = 20.0;
  double end_seconds = 4.0;
  std::optional<std::string> size;
  std::optional<std::uint64_t> scale;
  std::string aspect;
  std::string format;
  std::optional<std::string> quality;
  std::string chroma;
  std::string codec;
  std::optional<std::uint64_t> max_retraces;
  std::string engine = "native";
};

// Seconds as typed: decimal digits with an optional fraction of up to three digits, in
// 0..largest. Returns what is wrong, or nothing and the value in `seconds`.
std::string take_seconds(const std::string& text, double largest, double& seconds) {
  // Without a dot, find gives npos and substr(0, npos) is the whole text: "20" splits into "20"
  // and "", "2.5" into "2" and "5".
  const auto dot = text.find('.');
  const std::string whole = text.substr(0, dot);
  const std::string fraction = dot == std::string::npos ? "" : text.substr(dot + 1);
  // True for an empty string too, which is why emptiness is tested separately below.
  const auto digits = [](const std::string& t) {
    return std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  const std::string range =
      "give seconds in 0.." + std::to_string(static_cast<long>(largest)) + ", e.g. 20 or 2.5";
  // The form is checked by hand because std::stod would also take signs, spaces, exponents and
  // trailing text. ".5" fails for its empty whole part, "2." for its empty fraction, "2.5.1"
  // because the fraction "5.1" holds a dot, and "1.2345" for its fourth decimal.
  if (whole.empty() || whole.size() > 9 || !digits(whole) || !digits(fraction) ||
      fraction.size() > 3 || (dot != std::string::npos && fraction.empty())) {
    return "'" + text + "' is not a number of seconds; " + range;
  }
  const double value = std::stod(text);
  if (value > largest) return "'" + text + "' is too long; " + range;
  // Written only once every check has passed, so a refused value leaves the default in place.
  seconds = value;
  return {};
}

// The frame rate is a fraction, so the seconds are multiplied by its numerator and divided by its
// denominator. The result is rounded to the nearest frame, not cut off.
std::uint64_t frames_in(double seconds) {
  return static_cast<std::uint64_t>(
      std::llround(seconds * static_cast<double>(pc::kFrameRateNumerator) /
                   static_cast<double>(pc::kFrameRateDenominator)));
}

// Returns the exit status so that a caller can report and leave in one statement.
int bad_usage(const std::string& message) {
  std::fprintf(stderr, "vgaintro: record: %s\n", message.c_str());
  return kExitBadInput;
}

// The first retrace at which the script presses a key that ends the presentation.
std::optional<std::uint64_t> first_ending_key(const std::vector<host::KeyEvent>& keys) {
  // Goes through the script in list order and returns the wait index of the first match. Only
  // presses match, because a release carries the make code with 0x80 set.
  for (const host::KeyEvent& key : keys) {
    for (const char* name : {"esc", "kp-", "kp+"}) {
      if (key.byte == host::make_code_of(name)) return key.wait_index;
    }
  }
  return std::nullopt;
}

// Units are powers of 1024 with one decimal: 1536 bytes give "1.5 KB", and 1048576 bytes are the
// first to be shown in MB, as "1.0 MB".
std::string file_size_text(std::uint64_t bytes) {
  char text[32];
  if (bytes >= 1024 * 1024) {
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  } else {
    std::snprintf(text, sizeof text, "%.1f KB", static_cast<double>(bytes) / 1024.0);
  }
  return text;
}

// Settles the keys and frame counts, then the output settings, then loads the image, opens the
// sink and runs. The settings build on one another: the default aspect needs the format, and the
// frame size needs both.
int record(const RecordArguments& args) {
  if (!args.output) {
    return bad_usage(
        "-o OUT is missing; say where the recording goes, e.g. 'vgaintro record -o demo.mp4'");
  }
  host::RecordOptions options;
  options.engine = args.engine == "x86" ? host::Engine::x86 : host::Engine::native;
  options.keys = args.keys;
  const std::optional<std::uint64_t> ending = first_ending_key(options.keys);
  // An ending key in the script takes the place of --length: the run is then measured from that
  // key's retrace.
  const std::uint64_t end_frame = ending.value_or(frames_in(args.length_seconds));
  if (!ending) {
    // Without an ending key Esc is added, pressed at end_frame and released one retrace later. The
    // release code is the make code with the top bit set, so 0x01 becomes 0x81.
    const std::uint8_t esc = *host::make_code_of("esc");
    options.keys.push_back(host::KeyEvent{end_frame, esc});
    options.keys.push_back(host::KeyEvent{end_frame + 1, static_cast<std::uint8_t>(esc | 0x80)});
  }
  options.closing_frames = frames_in(args.end_seconds);
  // The default bound counts from the ending key, so a longer recording moves it along; a given
  // --max-retraces replaces it entirely.
  options.max_retraces =
      args.max_retraces.value_or(end_frame + frames_in(kDefaultBoundAfterEndingKeySeconds));
  options.show_progress = isatty(STDERR_FILENO) == 1;
  // The frames up to the ending key plus the closing hold. An exit transition between the two is
  // not counted, so the real number can be higher.
  options.expected_frames = end_frame + options.closing_frames;

  record::SinkSettings settings;
  std::unique_ptr<record::FrameSink> sink;
  try {
    // A given --format wins over the name of the output, which is looked at only without it.
    std::optional<record::Format> format = args.format.empty()
                                               ? record::format_of_output(*args.output)
                                               : record::format_named(args.format);
    if (!format) {
      return bad_usage("cannot tell the format of '" + *args.output +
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
    // The command line refuses --size together with --scale, so at most one of the two reaches
    // frame_size with a value.
    if (args.size) size = record::parse_frame_size(*args.size);
    std::optional<int> scale;
    if (args.scale) scale = static_cast<int>(*args.scale);
    settings.size = record::frame_size(*format, settings.aspect, scale, size);
    settings.quality = args.quality;
    // Set only when given, so that otherwise the defaults of SinkSettings stay; the codec is
    // treated likewise.
    if (!args.chroma.empty()) settings.chroma = args.chroma;
    if (!args.codec.empty()) settings.codec = args.codec;
    // The image first: a bad image is bad input whatever the output.
    auto image = load_image_argument(args.image);
    if (!image) return kExitBadInput;
    sink = record::open_sink(*args.output, settings);
    const host::RecordResult result = host::record_run(std::move(*image), options, *sink);
    // Restores the default action and raises the signal again, so that the calling shell sees a
    // process ended by that signal and not a plain exit status. The returns after its calls matter
    // only if the process survives the raise.
    const auto end_by_signal = [&result] {
      std::signal(result.stopped_by_signal, SIG_DFL);
      std::raise(result.stopped_by_signal);
    };
    // Stopped before the recording was complete. The sink has to go before the signal is raised,
    // because a process ended by a signal runs no destructors and the partial output would stay.
    if (result.stopped_by_signal != 0 && !result.finished) {
      sink.reset();  // removes the partial output
      std::fputs("vgaintro: recording stopped; nothing was written\n", stderr);
      end_by_signal();
      return kExitRunFailure;
    }
    // The inverse of frames_in: frames times the denominator, divided by the numerator.
    const double seconds = static_cast<double>(result.frames) *
                           static_cast<double>(pc::kFrameRateDenominator) /
                           static_cast<double>(pc::kFrameRateNumerator);
    std::fprintf(stderr, "vgaintro: recorded %llu frames (%.2f s) as %s to '%s' (%s)\n",
                 static_cast<unsigned long long>(result.frames), seconds,
                 sink->description().c_str(), args.output->c_str(),
                 file_size_text(sink->bytes_written()).c_str());
    // The signal arrived but the recording was finished all the same: the output is kept and
    // reported above, and only then does the process end by the signal.
    if (result.stopped_by_signal != 0) {
      end_by_signal();
      return kExitRunFailure;
    }
    // Reaching the bound keeps the recording but gives a status of its own, so a script can tell a
    // cut-off run from one that ended.
    if (!result.ended) {
      std::fprintf(stderr,
                   "vgaintro: stopped at retrace %llu by --max-retraces; the presentation had not "
                   "ended (the recording holds what it showed until then)\n",
                   static_cast<unsigned long long>(result.frames));
      return kExitRetraceBound;
    }
    return result.exit_status;
  } catch (const record::RecordingSetupError& e) {
    // Settings that cannot be used are reported like any other usage mistake, with kExitBadInput.
    return bad_usage(e.what());
  }
}

}  // namespace

void add_record_command(CommandLine& line) {
  // The options store into this instance and the action reads it later; the lambdas share
  // ownership, so it outlives this function.
  auto args = std::make_shared<RecordArguments>();
  Command cmd = line.add_command(
      "record",
      "Record an intro (the built-in demo when none is given) to a video, a GIF, an APNG or PNG "
      "frames: the headless run, one frame per retrace.",
      [args] { return record(*args); });
  add_argument(cmd, "IMAGE", args->image,
               "intro image: an executable (191,358 bytes) or a raw image (191,134 bytes); "
               "without it, the built-in demo");
  add_text_option(cmd, "-o,--output", "OUT", args->output,
                  "the recording: FILE.mp4, .mkv, .webm, .gif, .apng (or .png), or DIR/ for one "
                  "PNG per retrace; written whole or not at all");
  add_key_list_option(cmd, args->keys, "key script as for play --headless");
  // take_seconds returns the error text or an empty string, which is the form a checked option
  // expects.
  add_checked_option(cmd, "--length", "SECONDS",
                     "emulated seconds before Esc is pressed, unless --keys ends the intro "
                     "(0..86400, default 20)",
                     [args](const std::string& value) {
                       return take_seconds(value, kLongestLengthSeconds, args->length_seconds);
                     });
  add_checked_option(cmd, "--end-seconds", "SECONDS",
                     "seconds the closing text screen is held (0..3600, default 4)",
                     [args](const std::string& value) {
                       return take_seconds(value, kLongestEndSeconds, args->end_seconds);
                     });
  // The handle is kept so that --scale can exclude it.
  const Option size = add_text_option(
      cmd, "--size", "WxH", args->size,
      "frame size, each side 1..8192 (sharp bilinear unless a whole multiple of the source)");
  // A scale of 5 gives 1600x1200 at 4:3 and 1600x1000 with square pixels.
  add_number_option(cmd, "--scale", args->scale, 1, kLargestScale,
                    "frame size as N times 320x240 (4:3) or 320x200 (square)")
      .excludes(size);
  add_choice_option(cmd, "--engine", args->engine, {"native", "x86"},
                    "native: the presentation built into vgaintro (default); x86: the image's "
                    "own code on an emulated CPU, frame for frame the same");
  // The field starts empty, not with a fixed default, because the default depends on the format,
  // which is known only in record.
  add_choice_option(cmd, "--aspect", args->aspect, {"4:3", "square"},
                    "4:3 as a monitor showed it (default for video and PNG frames) or square "
                    "pixels (default for GIF and APNG)");
  add_choice_option(cmd, "--format", args->format, {"mp4", "mkv", "webm", "gif", "apng", "png"},
                    "the format, whatever the name of OUT (png: one PNG per retrace)");
  // Kept as text, since it may be a number or the word lossless, and handed on to the sink
  // settings unparsed.
  add_text_option(cmd, "--quality", "Q", args->quality,
                  "mp4: CRF 0..51 (default 18); webm: CRF 0..63 (default 31) or lossless");
  add_choice_option(cmd, "--chroma", args->chroma, {"420", "444"},
                    "mp4, webm: 420 (default, plays everywhere) or 444 (archives)");
  add_choice_option(cmd, "--codec", args->codec, {"h264", "ffv1"},
                    "mkv: h264 (lossless RGB, default) or ffv1");
  // No default is stored here, because it depends on where the ending key falls; record works it
  // out.
  add_number_option(cmd, "--max-retraces", args->max_retraces, 0, host::kRetraceNumberLimit,
                    "give the run up at retrace N, with exit status 3 (default: 60 s of "
                    "retraces after the ending key)");
  cmd.add_note(
      "Frame N of a recording is what 'play --headless --snapshot-at N' writes as screen.png. "
      "Ctrl-C stops a recording and removes the partial output.");
  cmd.add_example("vgaintro record -o demo.mp4", "the demo, 20 s and its exit, at 1600x1200");
  cmd.add_example("vgaintro record intro.exe -o intro.gif --length 10",
                  "a GIF for the web at 640x400");
  cmd.add_example("vgaintro record -o archive.mkv --size 320x400",
                  "lossless, byte-exact scan lines");
  cmd.add_example("vgaintro record -o frames/", "one exact PNG per retrace");
}

}  // namespace vgaintro::app
