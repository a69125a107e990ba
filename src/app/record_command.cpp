// vgaintro record [IMAGE] -o OUT: the headless run written as a video, a GIF, an APNG or PNG
// frames, one frame per retrace.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/batch_inputs.hpp"
#include "app/command_line.hpp"
#include "app/commands.hpp"
#include "app/engine_option.hpp"
#include "app/exit_status.hpp"
#include "app/intro_metadata.hpp"
#include "app/key_list_option.hpp"
#include "app/output_folder.hpp"
#include "app/output_template.hpp"
#include "collection/batch_activity.hpp"
#include "collection/frame_capture.hpp"
#include "collection/run_progress_line.hpp"
#include "host/recorder.hpp"
#include "io/atomic_file.hpp"
#include "io/decimal_number.hpp"
#include "io/output_folder.hpp"
#include "io/shared_library.hpp"
#include "pc/video_timing.hpp"
#include "record/recording_format.hpp"
#include "render/look.hpp"
#include "run/key_script.hpp"
#include "sequence/key_filter.hpp"

namespace vgaintro::app {

namespace {

// Without --max-retraces a recording is given up this long after its ending key: time enough for
// any exit transition, and a bound on the file of an intro that ignores the key.
constexpr double kDefaultBoundAfterEndingKeySeconds = 60.0;

// Upper bounds that take_seconds checks for --length (a whole day) and --end-seconds (an hour).
// They also appear in its messages, cut to whole numbers, so a bound with a fraction would be
// misprinted there.
constexpr double kLongestLengthSeconds = 86400;
constexpr double kLongestEndSeconds = 3600;
constexpr std::uint64_t kLargestScale = 16;

// Filled while the command line is read, then passed to record() unchanged. An empty format is
// worked out from the output's name, an empty aspect takes the format's default, and an empty
// chroma or codec leaves the sink's own setting alone.
struct RecordArguments {
  BatchArguments batch;
  std::optional<std::string> output;
  std::vector<run::KeyEvent> keys;
  double length_seconds = 20.0;
  bool length_pass = false;  // --length pass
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
  std::string look = "plain";
};

// Seconds as typed: decimal digits with an optional fraction of up to three digits, in
// 0..largest. Returns what is wrong, or nothing and the value in `seconds`.
std::string take_seconds(const std::string& text, double largest, double& seconds) {
  // Without a dot, find gives npos and the whole text is the integer part: '20' gives '20' and '',
  // '2.5' gives '2' and '5'. A second dot stays in the fraction, where the digit test refuses it.
  const auto dot = text.find('.');
  const std::string whole = text.substr(0, dot);
  const std::string fraction = dot == std::string::npos ? "" : text.substr(dot + 1);
  const auto digits = [](const std::string& t) {
    return std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  const std::string range =
      "give seconds in 0.." + std::to_string(static_cast<long>(largest)) + ", e.g. 20 or 2.5";
  // The text must pass here before std::stod sees it: signs, exponents and spaces are refused, and
  // nine whole digits at most keep the conversion from throwing. Both '.5' and '5.' are refused.
  if (whole.empty() || whole.size() > 9 || !digits(whole) || !digits(fraction) ||
      fraction.size() > 3 || (dot != std::string::npos && fraction.empty())) {
    return "'" + text + "' is not a number of seconds; " + range;
  }
  const double value = std::stod(text);
  // The bound itself is accepted: with 86400 as the largest, '86400' passes and '86400.001' does
  // not. On a fault `seconds` keeps its earlier value.
  if (value > largest) return "'" + text + "' is too long; " + range;
  seconds = value;
  return {};
}

// Rounds to the nearest retrace. At about 70.086 retraces a second, 20 s gives 1401.72, so 1402,
// and 4 s gives 280.34, so 280.
std::uint64_t frames_in(double seconds) {
  return static_cast<std::uint64_t>(
      std::llround(seconds * static_cast<double>(pc::kFrameRateNumerator) /
                   static_cast<double>(pc::kFrameRateDenominator)));
}

int bad_usage(const std::string& message) {
  std::fprintf(stderr, "vgaintro: record: %s\n", message.c_str());
  return kExitBadInput;
}

// The first retrace at which the script presses a key that ends the presentation: one that
// the keyboard filter passes.
std::optional<std::uint64_t> first_ending_key(const std::vector<run::KeyEvent>& keys) {
  // The list is taken in its own order, not sorted here, so the earliest retrace is found when the
  // keys are ordered by time. Keys the filter blocks are skipped and do not count as an ending.
  for (const run::KeyEvent& key : keys) {
    if (sequence::key_filter_passes(key.byte)) return key.wait_index;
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

// What one recording ended with: its result for the batch, and the signal that stopped it.
struct RecordingEnd {
  collection::JobResult result;
  int signal = 0;
};

// How far one recording of several has got, for the batch's line: stage, done, total (0: not
// known); empty when nobody asks.
using RecordingProgress =
    std::function<void(std::string_view stage, std::uint64_t done, std::uint64_t total)>;

// Works in four stages: settle the retrace at which the ending key falls, fill the run's options,
// open the sink, then run the image into it. The failures handled here come back as text and
// status in the result instead of being printed, since several recordings of a batch may run at
// once.
RecordingEnd record_one(const RecordArguments& args, record::SinkSettings settings,
                        image::IntroImage image, const std::string& output, bool several,
                        const RecordingProgress& progress) {
  RecordingEnd end;
  collection::JobResult& out = end.result;
  host::RecordOptions options;
  options.engine = engine_named(args.engine);
  options.keys = args.keys;
  const std::optional<std::uint64_t> ending = first_ending_key(options.keys);
  std::uint64_t length_frames = frames_in(args.length_seconds);
  // An ending key in the script wins over --length in both its forms, so the search for the pass,
  // which can be slow, is skipped when there is one.
  if (args.length_pass && !ending) {
    // Esc at the restart: the entry, one whole pass of the message, the exit, the closing screen.
    // On the x86 engine (or for a long message) the search takes a while: one image says so.
    collection::RunProgressLine line("record", !several && isatty(STDERR_FILENO) == 1);
    collection::RetraceProgress search = line.towards(0, "looking for the message's pass");
    if (progress) {
      progress("pass search", 0, 0);
      search = [&progress](std::uint64_t retrace) { progress("pass search", retrace, 0); };
    }
    const collection::MessagePass pass =
        collection::find_message_pass(image, options.engine, true, search);
    if (!pass.restart) {
      out.err = "vgaintro: record: the message never restarts within " +
                std::to_string(collection::kPassSearchLimit) +
                " retraces, so it has no pass to record; give --length SECONDS\n";
      out.status = kExitBadInput;
      return end;
    }
    length_frames = *pass.restart;
  }
  const std::uint64_t end_frame = ending.value_or(length_frames);
  // Without an ending key in the script, Esc is pressed at end_frame and released one retrace
  // later: for a 20 s length, press at 1402 and release at 1403. Release codes on the PC keyboard
  // are the make code with bit 7 set, so 0x01 becomes 0x81.
  if (!ending) {
    const std::uint8_t esc = *run::make_code_of("esc");
    options.keys.push_back(run::KeyEvent{end_frame, esc});
    options.keys.push_back(run::KeyEvent{end_frame + 1, static_cast<std::uint8_t>(esc | 0x80)});
  }
  options.closing_frames = frames_in(args.end_seconds);
  // The default bound counts from the ending key, not from the start: 1402 plus 4205 retraces for
  // 60 s gives 5607. An explicit --max-retraces counts from the start and can cut the run before
  // the key.
  options.max_retraces =
      args.max_retraces.value_or(end_frame + frames_in(kDefaultBoundAfterEndingKeySeconds));
  options.show_progress = !several && isatty(STDERR_FILENO) == 1;
  // A total for display: the retraces before the key plus the held closing screen. The exit
  // transition between them is not counted, so a run may go past it.
  options.expected_frames = end_frame + options.closing_frames;
  if (progress) {
    progress("recording", 0, options.expected_frames);
    options.frame_progress = [&progress, &options](std::uint64_t frames) {
      progress("recording", frames, options.expected_frames);
    };
  }
  options.look = render::look_named(args.look).value_or(render::Look::plain);
  // Read from the image before record_run takes it over by move; afterwards its contents can no
  // longer be relied on.
  settings.metadata = intro_metadata(image);
  std::unique_ptr<record::FrameSink> sink;
  try {
    if (is_output_template(*args.output)) io::make_folder_for(output);
    // Opening comes before the run so that a refused setting or an unwritable path costs no
    // emulation. The two exceptions get different statuses: a setup the recorder refuses is bad
    // input, a failed write is a run failure.
    sink = record::open_sink(output, settings);
  } catch (const record::RecordingSetupError& e) {
    out.err = std::string("vgaintro: record: ") + e.what() + "\n";
    out.status = kExitBadInput;
    return end;
  } catch (const io::WriteError& e) {
    out.err = std::string("vgaintro: ") + e.what() + "\n";
    out.status = kExitRunFailure;
    return end;
  }
  const host::RecordResult result = host::record_run(std::move(image), options, *sink);
  // A signal alone does not discard the recording: when the run also reports itself finished, the
  // file is kept and described below, and the signal is passed on after that.
  if (result.stopped_by_signal != 0 && !result.finished) {
    sink.reset();  // removes the partial output
    out.err = "vgaintro: recording stopped; nothing was written\n";
    out.status = kExitRunFailure;
    end.signal = result.stopped_by_signal;
    return end;
  }
  const double seconds = static_cast<double>(result.frames) *
                         static_cast<double>(pc::kFrameRateDenominator) /
                         static_cast<double>(pc::kFrameRateNumerator);
  char line[160];
  std::snprintf(line, sizeof line, "vgaintro: recorded %llu frames (%.2f s) as ",
                static_cast<unsigned long long>(result.frames), seconds);
  out.err = line + sink->description() + " to '" + output + "' (" +
            file_size_text(sink->bytes_written()) + ")\n";
  // The recording is kept, yet the status is a failure and the signal goes back to record(), which
  // ends the process with it once the batch has wound up.
  if (result.stopped_by_signal != 0) {
    out.status = kExitRunFailure;
    end.signal = result.stopped_by_signal;
    return end;
  }
  // Reaching the bound keeps the recording, so this text is added to the line above rather than
  // replacing it, and the status tells scripts that the end is absent.
  if (!result.ended) {
    out.err += "vgaintro: stopped at retrace " + std::to_string(result.frames) +
               " by --max-retraces; the presentation had not ended (the recording holds what it "
               "showed until then)\n";
    out.status = kExitRetraceBound;
    return end;
  }
  out.status = result.exit_status;
  return end;
}

// Checks options, names, folder and encoder libraries in that order before any recording starts,
// so that a mistake in them is reported once and not once per image. Then run_on_inputs calls
// record_one for the inputs.
int record(const RecordArguments& args) {
  if (!args.output) {
    return bad_usage(
        "-o OUT is missing; say where the recording goes, e.g. 'vgaintro record -o demo.mp4'");
  }
  record::SinkSettings settings;
  try {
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
    if (args.size) size = record::parse_frame_size(*args.size);
    std::optional<int> scale;
    if (args.scale) scale = static_cast<int>(*args.scale);
    // At most one of scale and size is set, since the options exclude each other; with neither,
    // the size follows from format and aspect.
    settings.size = record::frame_size(*format, settings.aspect, scale, size);
    settings.quality = args.quality;
    if (!args.chroma.empty()) settings.chroma = args.chroma;
    if (!args.codec.empty()) settings.codec = args.codec;
  } catch (const record::RecordingSetupError& e) {
    return bad_usage(e.what());
  }
  // GIF keeps the frame's palette, PNG frames the display's own indices: no room for the look's
  // darker colours.
  if (args.look != "plain" &&
      (settings.format == record::Format::gif || settings.format == record::Format::png)) {
    return bad_usage("--look " + args.look +
                     " needs full colour: record to mp4, mkv, webm or apng; gif and png frames "
                     "keep the display's own colours");
  }
  const collection::ExpandedInputs expanded = expand_batch(args.batch);
  // Entry N names the output of input N; the job below picks its name by that index, so the order
  // of expanded.inputs must not change after this.
  const OutputNames names = output_names(*args.output, expanded.inputs);
  if (!names.fault.empty()) return bad_usage("-o " + names.fault);
  if (!is_output_template(*args.output) && refuse_missing_output_folder(*args.output)) {
    return kExitRunFailure;
  }
  try {
    // Said once, before any work, rather than once for each intro of a batch.
    record::open_encoder_libraries(settings.format);
  } catch (const io::MissingLibrary& e) {
    std::fprintf(stderr, "vgaintro: %s\n", e.what());
    return kExitRunFailure;
  }
  const bool several = expanded.inputs.size() > 1;
  // Several recordings share the batch's line, which tells what each one running is at.
  const bool show_activity = several && isatty(STDERR_FILENO) == 1;
  collection::BatchActivity activity;
  // Shared by jobs that may run at once, hence atomic. Zero means no signal so far; later jobs
  // read it before they start work.
  std::atomic<int> stop_signal{0};
  // A copy, because args is const and the default for jobs is filled in here. If default_jobs()
  // gives 16 it becomes 4, if 2 it stays 2; a --jobs given by the user is kept as it is.
  BatchArguments batch = args.batch;
  // Encoders use several threads each and hundreds of megabytes at 1600x1200: fewer at once.
  if (!batch.jobs) batch.jobs = std::min<std::uint64_t>(collection::default_jobs(), 4);
  const BatchOutcome outcome = run_on_inputs(
      batch, expanded,
      [&](const collection::IntroInput& input, const image::IntroImage& image, std::size_t index,
          std::size_t) {
        // Once a signal has been seen, the images still waiting are passed over with empty output,
        // so the batch drains quickly without starting new encoders.
        if (stop_signal.load() != 0) {
          return collection::JobResult{"", "", kExitRunFailure};
        }
        RecordingProgress progress;
        if (show_activity) {
          progress = [&activity, index, &input](std::string_view stage, std::uint64_t done,
                                                std::uint64_t total) {
            activity.tell(index, input.name, stage, done, total);
          };
        }
        // Declared before the recording starts, so it is destroyed after record_one has made its
        // last progress call, whichever way the job ends.
        const collection::ActivityCleared cleared(activity, index);
        RecordingEnd end = record_one(args, settings, image, names.names[index], several, progress);
        if (end.signal != 0) stop_signal.store(end.signal);
        return end.result;
      },
      // A single recording shows its own progress, frame by frame.
      several ? "recorded" : nullptr, [&activity] { return activity.summary(); });
  // The signal is raised again under its default action after the batch has wound up, so that the
  // parent, such as a shell running a loop, sees a process ended by Ctrl-C and not a plain exit.
  // The return is reached if the signal does not end the process.
  if (stop_signal.load() != 0) {
    std::signal(stop_signal.load(), SIG_DFL);
    std::raise(stop_signal.load());
    return kExitRunFailure;
  }
  return batch_status(outcome);
}

}  // namespace

// The options write into `args` while the line is read, and the command's action reads it later.
// The action's copy of the shared pointer keeps it alive after this function returns, so it must
// stay captured.
void add_record_command(CommandLine& line) {
  auto args = std::make_shared<RecordArguments>();
  Command cmd = line.add_command(
      "record",
      "Record an intro (the built-in demo when none is given) to a video, a GIF, an APNG or PNG "
      "frames: the headless run, one frame per retrace.",
      [args] { return record(*args); });
  add_batch_options(cmd, args->batch,
                    "intro images: executables (191,358 bytes) or raw images (191,134 bytes), "
                    "archives, folders (with -r); without one, the built-in demo");
  add_allow_out_of_limits_option(cmd, args->batch.limits);
  add_text_option(
      cmd, "-o,--output", "OUT", args->output,
      "the recording: FILE.mp4, .mkv, .webm, .gif, .apng (or .png), or DIR/ for one "
      "PNG per retrace; written whole or not at all; with several images a template "
      "with {name}, e.g. out/{name}.mp4, whose folders are made; a plain OUT goes into a "
      "folder that exists");
  add_key_list_option(cmd, args->keys, "key script as for play --headless");
  add_checked_option(cmd, "--length", "SECONDS|pass",
                     "emulated seconds before Esc is pressed, unless --keys ends the intro "
                     "(0..86400, default 20); pass: Esc when the message restarts, so the "
                     "recording holds exactly one whole pass of it",
                     [args](const std::string& value) {
                       // 'pass' is tested first, since take_seconds would refuse it as a number.
                       // An empty string returned means the value is taken; other text is the
                       // fault to report.
                       if (value == "pass") {
                         args->length_pass = true;
                         return std::string();
                       }
                       return take_seconds(value, kLongestLengthSeconds, args->length_seconds);
                     });
  add_checked_option(cmd, "--end-seconds", "SECONDS",
                     "seconds the closing text screen is held (0..3600, default 4)",
                     [args](const std::string& value) {
                       return take_seconds(value, kLongestEndSeconds, args->end_seconds);
                     });
  const Option size = add_text_option(
      cmd, "--size", "WxH", args->size,
      "frame size, each side 1..8192 (sharp bilinear unless a whole multiple of the source)");
  add_number_option(cmd, "--scale", args->scale, 1, kLargestScale,
                    "frame size as N times 320x240 (4:3) or 320x200 (square)")
      .excludes(size);
  add_engine_option(cmd, args->engine,
                    "native: the presentation built into vgaintro (default); x86: the image's "
                    "own code on an emulated CPU, frame for frame the same");
  add_choice_option(cmd, "--aspect", args->aspect, {"4:3", "square"},
                    "4:3 as a monitor showed it (default for video and PNG frames) or square "
                    "pixels (default for GIF and APNG)");
  add_choice_option(cmd, "--format", args->format, {"mp4", "mkv", "webm", "gif", "apng", "png"},
                    "the format, whatever the name of OUT (png: one PNG per retrace)");
  add_text_option(cmd, "--quality", "Q", args->quality,
                  "mp4: CRF 0..51 (default 18); webm: CRF 0..63 (default 31) or lossless");
  add_choice_option(cmd, "--chroma", args->chroma, {"420", "444"},
                    "mp4, webm: 420 (default, plays everywhere) or 444 (archives)");
  add_choice_option(cmd, "--codec", args->codec, {"h264", "ffv1"},
                    "mkv: h264 (lossless RGB, default) or ffv1");
  add_choice_option(cmd, "--look", args->look, {"plain", "scanlines"},
                    "plain (default), or scanlines: a dark gap under each of the 400 scan lines "
                    "where each gets two rows of the frame or more (mp4, mkv, webm, apng)");
  // Stored as an optional, so 0 is a bound given by the user and differs from no bound, which lets
  // record_one work out its own.
  add_number_option(cmd, "--max-retraces", args->max_retraces, 0, run::kRetraceNumberLimit,
                    "give the run up at retrace N, with exit status 3 (default: 60 s of "
                    "retraces after the ending key)");
  cmd.add_note(
      "Frame N of a recording is what 'play --headless --snapshot-at N' writes as screen.png. "
      "Every recording carries the intro's id text as its title, vgaintro's version and the "
      "image's SHA-256 (video tags, PNG text, a GIF comment). With several images, --jobs "
      "defaults to 4 at most: each encoder takes threads and memory of its own. "
      "Ctrl-C stops a recording and removes the partial output.");
  cmd.add_example("vgaintro record -o demo.mp4", "the demo, 20 s and its exit, at 1600x1200");
  cmd.add_example("vgaintro record intro.exe -o intro.gif --length 10",
                  "a GIF for the web at 640x400");
  cmd.add_example("vgaintro record -o archive.mkv --size 320x400",
                  "lossless, byte-exact scan lines");
  cmd.add_example("vgaintro record -o frames/", "one exact PNG per retrace");
  cmd.add_example("vgaintro record -r intros/ --length pass -o videos/{name}.mp4",
                  "one pass of each intro in a folder tree, four at a time");
}

}  // namespace vgaintro::app
