// vgaintro shot IMAGE... -o FILE.png: one picture of an intro as the display shows it, at 4:3
// (a chosen time, a representative poster frame, or a contact sheet over one pass of the
// message), for each image given.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/batch_inputs.hpp"
#include "app/commands.hpp"
#include "app/engine_option.hpp"
#include "app/exit_status.hpp"
#include "app/intro_metadata.hpp"
#include "app/key_list_option.hpp"
#include "app/output_folder.hpp"
#include "app/output_template.hpp"
#include "app/retrace_time_option.hpp"
#include "collection/frame_capture.hpp"
#include "collection/run_progress_line.hpp"
#include "collection/shot_picture.hpp"
#include "io/atomic_file.hpp"
#include "io/output_folder.hpp"
#include "record/recording_format.hpp"
#include "render/png_writer.hpp"

namespace vgaintro::app {

namespace {

// The largest sheet therefore holds 16 x 16 = 256 frames.
constexpr int kLargestSheetSide = 16;

// An empty optional means that the option was not given. Nothing has to test `poster`: it is what
// shot_retraces() falls back to when neither `at` nor `sheet` is set, and the flag serves to say
// so and to exclude the others.
struct ShotArguments {
  BatchArguments batch;
  std::optional<std::string> output;
  std::optional<std::uint64_t> at;
  bool poster = false;
  std::optional<std::pair<int, int>> sheet;
  std::optional<std::string> size;
  std::vector<run::KeyEvent> keys;
  std::string engine = "native";
};

// The retraces a shot shows: the one asked for, the poster, or a sheet's spread over the pass.
std::vector<std::uint64_t> shot_retraces(const ShotArguments& args, const image::IntroImage& image,
                                         run::Engine engine, collection::RunProgressLine& line) {
  // A time that was asked for needs no search for the message's pass, which has to run the intro.
  if (args.at) return {*args.at};
  const collection::RetraceProgress progress = line.towards(0, "looking for the message's pass");
  if (!args.sheet) return {collection::find_message_pass(image, engine, false, progress).poster};
  const collection::MessagePass pass = collection::find_message_pass(image, engine, true, progress);
  // A message that never shows a glyph has its sheet start at retrace 0.
  const std::uint64_t first = pass.first_glyph.value_or(0);
  // The pass ends where the message restarts. Without a restart its last retrace is taken, but at
  // least first + 1, so that the unsigned end - first below cannot wrap or be zero in that case.
  const std::uint64_t end = pass.restart.value_or(std::max(pass.last, first + 1));
  const std::size_t count = static_cast<std::size_t>(args.sheet->first * args.sheet->second);
  std::vector<std::uint64_t> retraces;
  // Multiplying before dividing keeps the spacing even. With first 100, end 500 and a 4x3 sheet,
  // frame 1 is at 100 + 400 / 12 = 133 and frame 11 at 100 + 4400 / 12 = 466. The end itself is
  // left out, and a pass shorter than the count gives some retraces twice.
  for (std::size_t k = 0; k < count; ++k) retraces.push_back(first + (end - first) * k / count);
  return retraces;
}

// Returns an empty string when the value is taken and the message to show when it is not.
// args.sheet is set only once both sides are valid.
std::string take_sheet(const std::string& value, ShotArguments& args) {
  const auto x = value.find('x');
  const auto side = [](const std::string& t) -> int {
    // At most two characters, all digits, so std::stoi can neither throw nor overflow. Signs and
    // spaces are refused, and so is "4x3x2", whose part after the first x is "3x2".
    if (t.empty() || t.size() > 2 || t.find_first_not_of("0123456789") != std::string::npos) {
      return 0;
    }
    const int n = std::stoi(t);
    // 0 stands for a side that is not valid, which works because a real side is at least 1; 17
    // gives 0 as well.
    return n >= 1 && n <= kLargestSheetSide ? n : 0;
  };
  const int columns = x == std::string::npos ? 0 : side(value.substr(0, x));
  const int rows = x == std::string::npos ? 0 : side(value.substr(x + 1));
  if (columns == 0 || rows == 0) {
    return "'" + value + "' is not a sheet; give COLSxROWS, each 1..16, e.g. 4x3";
  }
  args.sheet = std::pair{columns, rows};
  return {};
}

// Everything that can be wrong with the arguments is checked before the first image runs, so that
// a bad size or file name does not cost a long run first.
int shot(const ShotArguments& args) {
  const auto bad = [](const std::string& message) {
    std::fprintf(stderr, "vgaintro: shot: %s\n", message.c_str());
    return kExitBadInput;
  };
  if (!args.output) return bad("-o FILE.png is missing; say where the picture goes");
  record::FrameSize size{1280, 960};
  try {
    if (args.size) size = record::parse_frame_size(*args.size);
  } catch (const record::RecordingSetupError& e) {
    return bad(e.what());
  }
  // The inputs are expanded once, and the same list gives the names and feeds run_on_inputs. That
  // is what makes names.names[index] the file of the image at that index.
  const collection::ExpandedInputs expanded = expand_batch(args.batch);
  const OutputNames names = output_names(*args.output, expanded.inputs);
  if (!names.fault.empty()) return bad("-o " + names.fault);
  // A template gives a name for each input, so each is checked, not just the text after -o.
  for (const std::string& name : names.names) {
    if (!names_a_png(name)) {
      return bad("-o '" + name + "' does not end in .png; a shot is a PNG picture: give FILE.png");
    }
  }
  const bool templated = is_output_template(*args.output);
  // A plain name needs a folder that exists, which is found out now rather than after the run. A
  // template's folders are made in the job below, just before each write.
  if (!templated && refuse_missing_output_folder(*args.output)) return kExitRunFailure;
  const run::Engine engine = engine_named(args.engine);
  const BatchOutcome outcome = run_on_inputs(
      args.batch, expanded,
      [&](const collection::IntroInput&, const image::IntroImage& image, std::size_t index,
          std::size_t count) {
        // A shot far into an intro (or on the x86 engine) takes a while: one image says how far.
        collection::RunProgressLine line("shot", count == 1 && isatty(STDERR_FILENO) == 1);
        const std::vector<std::uint64_t> retraces = shot_retraces(args, image, engine, line);
        // max_element needs at least one retrace, and shot_retraces() gives one or, for a sheet,
        // columns x rows with both at least 1. The latest one is how far the run has to go, which
        // the progress line counts towards.
        const std::uint64_t last = *std::max_element(retraces.begin(), retraces.end());
        const auto frames = collection::capture_frames(
            image, {engine, args.keys, line.towards(last, "running to the frame")}, retraces);
        // Without a sheet just one retrace was asked for, so the first frame is the whole picture.
        const std::vector<std::uint8_t> rgb =
            args.sheet ? collection::sheet_picture(frames, args.sheet->first, args.sheet->second,
                                                   size.width, size.height)
                       : collection::frame_picture(frames.front(), size.width, size.height);
        const std::filesystem::path target = names.names[index];
        collection::JobResult result;
        // A folder that cannot be made or a file that cannot be written becomes this image's own
        // error text and status instead of an exception leaving the job.
        try {
          if (templated) io::make_folder_for(target);
          io::write_file(
              target, record::with_png_metadata(render::encode_rgb_png(size.width, size.height, rgb,
                                                                       render::RowFilter::up),
                                                intro_metadata(image)));
        } catch (const std::exception& e) {
          result.err = std::string("vgaintro: ") + e.what() + "\n";
          result.status = kExitRunFailure;
        }
        return result;
      },
      // A single shot has its own line, which says how far its run has got.
      expanded.inputs.size() > 1 ? "shots written" : nullptr);
  return batch_status(outcome);
}

}  // namespace

void add_shot_command(CommandLine& line) {
  // Shared by the parsed options, the check of --sheet and the run itself, which all use it after
  // this function has returned.
  auto args = std::make_shared<ShotArguments>();
  Command command = line.add_command(
      "shot",
      "Write one picture of an intro as the display shows it (4:3, sharp): at a time, a poster "
      "frame chosen by itself, or a contact sheet over one pass of the message.",
      [args] { return shot(*args); });
  add_batch_options(command, args->batch,
                    "intro images, archives or folders (with -r); without one, the built-in demo");
  add_allow_out_of_limits_option(command, args->batch.limits);
  add_text_option(
      command, "-o,--output", "FILE.png", args->output,
      "the picture; with several images a template with {name}, e.g. "
      "shots/{name}.png, whose folders are made; a plain FILE.png goes into a folder that "
      "exists");
  // The handle is kept so that --poster and --sheet can exclude this option.
  const Option at = add_retrace_time_option(
      command, "--at", "T",
      "the frame at retrace T, or T seconds in (12.5s); a time past the end shows the closing "
      "screen",
      args->at);
  Option poster = add_flag(
      command, "--poster", args->poster,
      "the frame at which the message's first glyph has crossed the whole path, the band full "
      "of glyphs (the default)");
  poster.excludes(at);
  // With the exclusion set on --poster above, no two of --at, --poster and --sheet can be given
  // together, so shot_retraces() never has to rank them.
  add_checked_option(command, "--sheet", "COLSxROWS",
                     "a contact sheet of COLS x ROWS frames spread over one pass of the message "
                     "(each 1..16)",
                     [args](const std::string& value) { return take_sheet(value, *args); })
      .excludes(at)
      .excludes(poster);
  // Kept as text here; shot() parses it and reports a bad size.
  add_text_option(command, "--size", "WxH", args->size,
                  "the picture's size, each side 1..8192 (default 1280x960)");
  add_key_list_option(command, args->keys, "keys for the run, as for play --headless");
  add_engine_option(command, args->engine,
                    "native (default) or x86: the image's own code, frame for frame the same");
  command.add_example("vgaintro shot intro.exe -o intro.png", "the poster frame at 1280x960");
  command.add_example("vgaintro shot intro.exe --at 12.5s -o at.png", "12.5 seconds in");
  command.add_example("vgaintro shot -r intros/ --sheet 4x3 -o sheets/{name}.png",
                      "a contact sheet of every intro in a folder tree");
}

}  // namespace vgaintro::app
