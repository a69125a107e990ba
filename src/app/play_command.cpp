// vgaintro play [IMAGE]: in a window, or headless and deterministic with --headless.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/commands.hpp"
#include "app/engine_option.hpp"
#include "app/exit_status.hpp"
#include "app/image_argument.hpp"
#include "app/key_list_option.hpp"
#include "app/output_folder.hpp"
#include "app/project_build_options.hpp"
#include "app/project_watch.hpp"
#include "app/retrace_time.hpp"
#include "app/retrace_time_option.hpp"
#include "app/watch_channel.hpp"
#include "host/headless_runner.hpp"
#include "host/snapshot.hpp"
#include "run/key_script.hpp"
#ifdef VGAINTRO_HAVE_WINDOW
#include "host/window/window_player.hpp"
#endif
#include "io/decimal_number.hpp"
#include "render/look.hpp"

namespace vgaintro::app {

namespace {

// Upper bound given to --scale below, which also keeps the cast of the parsed value to int in
// play_in_window from narrowing.
constexpr std::uint64_t kLargestScale = 16;

// The choices of --end-screen, in the order of the window's EndScreen values.
const std::vector<std::string> kEndScreenChoices = {"auto", "ansi", "dos-output", "none"};

// Filled in while the options are parsed, then read by whichever of the three ways to play is
// chosen. An empty optional means the option was not given, which is different from a given zero;
// the plain strings start at their defaults, so each default must be one of the choices offered
// for its option.
struct PlayArguments {
  std::optional<std::string> image;
  bool headless = false;
  std::vector<run::KeyEvent> keys;
  std::optional<std::uint64_t> max_retraces;
  std::optional<std::string> trace;
  std::optional<std::uint64_t> snapshot_at;
  bool snapshot_at_end = false;
  std::optional<std::string> snapshot_dir;
  std::string aspect = "4:3";
  std::string look = "plain";
  std::optional<std::uint64_t> scale;
  bool fullscreen = false;
  std::optional<std::string> font;
  std::string end_screen = "auto";
  std::string engine = "native";
  std::optional<std::string> screenshot_dir;
  std::optional<std::uint64_t> start_at;
  bool watch = false;
  OutsideAllowance outside;
  LimitsAllowance limits;
};

run::Engine engine_of(const PlayArguments& args) { return engine_named(args.engine); }

// Checks what can fail cheaply first, then loads the image, then prepares the snapshot folder, and
// only then runs. The exit status is that of the run itself unless one of the earlier steps fails.
int play_headless(const PlayArguments& args) {
  // Tests has_value rather than the number, so --snapshot-at 0 counts as a request for a snapshot.
  // The comparison below then refuses either half given alone: a retrace without a folder, or a
  // folder without a retrace.
  const bool snapshot = args.snapshot_at.has_value() || args.snapshot_at_end;
  if (snapshot != args.snapshot_dir.has_value()) {
    std::fputs(
        "vgaintro: play: --snapshot-at and --snapshot-dir go together; give both, e.g. "
        "--snapshot-at end --snapshot-dir snap\n",
        stderr);
    return kExitBadInput;
  }
  // Comes before the image is loaded, so that a trace path that is refused does not first cost a
  // whole project build.
  if (args.trace && refuse_missing_output_folder(*args.trace)) return kExitRunFailure;
  auto image = load_image_argument(args.image, project_build_options(args.outside, args.limits));
  if (!image) return kExitBadInput;

  host::HeadlessOptions options;
  options.keys = args.keys;
  options.max_retraces = args.max_retraces;
  if (args.trace) options.trace = *args.trace;
  options.snapshot_at = args.snapshot_at;
  options.snapshot_at_end = args.snapshot_at_end;
  // Done after the image has loaded, so an image that fails to load returns before any snapshot
  // folder is prepared.
  if (args.snapshot_dir) {
    options.snapshot_dir = *args.snapshot_dir;
    // Said now, not when the run reaches the snapshot's retrace.
    try {
      host::prepare_snapshot_dir(*options.snapshot_dir);
    } catch (const host::SnapshotError& e) {
      std::fprintf(stderr, "vgaintro: %s\n", e.what());
      return kExitRunFailure;
    }
  }
  // The progress display is tied to standard error being a terminal, so a log or pipe does not
  // collect it.
  options.show_progress = isatty(STDERR_FILENO) == 1;
  options.engine = engine_of(args);

  // The image is moved into the run, so it must not be used after this call.
  const host::HeadlessResult result = host::run_headless(std::move(*image), options);
  // Only adds a message: the status returned below comes from the result in either case. The cast
  // matches %llu whatever type the platform uses for 64-bit integers.
  if (!result.ended) {
    std::fprintf(stderr,
                 "vgaintro: stopped at retrace %llu by --max-retraces; the presentation had not "
                 "ended (give a key such as --keys esc@N to end it)\n",
                 static_cast<unsigned long long>(result.retraces));
  }
  return result.exit_status;
}

#ifndef VGAINTRO_HAVE_WINDOW
// Has the same signature as the version with a window, so the handler in add_play_command compiles
// unchanged in both builds.
int play_in_window(const PlayArguments&) {
  std::fputs(
      "vgaintro: this build has no window player; play headless, e.g. 'vgaintro play IMAGE "
      "--headless --keys esc@300 --max-retraces 5000'\n",
      stderr);
  return kExitRunFailure;
}
#else
// Serves both a window the user opened and one started by play_watching. The second kind is
// recognised through watched_player and gets its title, its later images and its report pipe from
// there. The feed and the retrace counter are locals handed over by pointer, so they have to stay
// in this scope until the window returns.
int play_in_window(const PlayArguments& args) {
  host::window::WindowOptions options;
  options.aspect =
      args.aspect == "square" ? host::window::Aspect::square : host::window::Aspect::four_by_three;
  options.look = render::look_named(args.look).value_or(render::Look::plain);
  if (args.scale) options.scale = static_cast<int>(*args.scale);
  options.fullscreen = args.fullscreen;
  if (args.font) options.font = *args.font;
  if (args.screenshot_dir) options.screenshot_dir = *args.screenshot_dir;
  // The loop below turns a position in kEndScreenChoices into an EndScreen value, so "dos-output"
  // at index 2 becomes the value 2. This assertion catches a value added or removed before none,
  // but not two earlier ones swapped, so keep both lists in step by hand.
  static_assert(static_cast<int>(host::window::EndScreen::none) == 3);
  for (std::size_t i = 0; i < kEndScreenChoices.size(); ++i) {
    if (args.end_screen == kEndScreenChoices[i]) {
      options.end_screen = static_cast<host::window::EndScreen>(i);
    }
  }
  options.image_name = args.image ? *args.image : "the built-in demo";
  options.image_argument = args.image.value_or("");
  options.engine = engine_of(args);
  options.start_at = args.start_at.value_or(0);
  // Call this once: it removes the environment variables it reads, so a second call would find
  // nothing. It also has to come before anything that starts another process, or that process
  // would inherit them.
  const WatchedPlayer watched = watched_player();
  if (!watched.project.empty()) {
    // The window's title names the project, and so does the headless command suggested without
    // a display (not the pipe the watcher feeds).
    options.image_name = "project " + watched.project;
    // A watched player is started with "-" as its image, because the first image arrives on
    // standard input. Without this, the user would be shown that dash instead of the folder being
    // watched.
    options.image_argument = watched.project;
  }
  // Each image the watcher hands over plays on in this window.
  WatcherImageFeed feed(watched.control_fd, watched.report_fd);
  // Connected only when a control pipe was named; a window opened directly by the user gets no
  // feed.
  if (watched.control_fd >= 0) options.image_feed = &feed;
  std::uint64_t reached = 0;
  options.retrace_reached = &reached;
  // In a watched player this reads the first image from the pipe the watcher writes. A failure
  // returns without a report, and the watcher then ends with this exit status.
  auto image = load_image_argument(args.image, project_build_options(args.outside, args.limits));
  if (!image) return kExitBadInput;
  const int status = host::window::play_in_window(std::move(*image), options);
  // Must follow the end of the window, when the count is final. If the watcher had to stop this
  // window, it restarts from the larger of this number and the retrace it last started or swapped
  // at: started at 700 and reporting 1200, the next window begins at 1200. Without a report pipe
  // the call does nothing.
  report_retrace_reached(watched, reached);
  return status;
}
#endif

// The window options as given, for the player process that --watch starts (its --start-at is
// the watcher's to give).
std::vector<std::string> window_arguments(const PlayArguments& args) {
  // The child parses these again as ordinary options, so the names here must match those added in
  // add_play_command; a new window option has to be added in both places. --watch is left out
  // because the child plays a finished image from standard input, and the allowances are left out
  // because the building is done in the watcher.
  std::vector<std::string> window = {"--aspect",     args.aspect,     "--look",   args.look,
                                     "--end-screen", args.end_screen, "--engine", args.engine};
  if (args.scale) window.insert(window.end(), {"--scale", std::to_string(*args.scale)});
  if (args.fullscreen) window.push_back("--fullscreen");
  if (args.font) window.insert(window.end(), {"--font", *args.font});
  if (args.screenshot_dir) window.insert(window.end(), {"--screenshot-dir", *args.screenshot_dir});
  return window;
}

// The kind of IMAGE is checked here, when the command runs, since the option rules only relate
// --watch to --headless. Once started, play_watching returns when the window's process ends, or
// earlier if the first build or a player start fails.
int play_watching_project(const PlayArguments& args) {
  if (!args.image || !is_project_argument(*args.image)) {
    std::fputs(
        "vgaintro: play: --watch plays a project folder; give DIR, e.g. 'vgaintro play "
        "myintro --watch'\n",
        stderr);
    return kExitBadInput;
  }
  return play_watching(*args.image, project_build_options(args.outside, args.limits),
                       window_arguments(args), args.start_at.value_or(0));
}

}  // namespace

void add_play_command(CommandLine& line) {
  // Shared with the handler, which holds its own copy of the pointer: the values written during
  // parsing must still exist when the handler runs, after this function has returned.
  auto args = std::make_shared<PlayArguments>();
  Command play = line.add_command(
      "play",
      "Play an intro image (the built-in demo when none is given): in a window, or headless "
      "and deterministic with --headless.",
      [args] {
        // Tested first because watching is a way of its own around the window. The process it
        // starts gets no --watch, so there this falls through to play_in_window.
        if (args->watch) return play_watching_project(*args);
        return args->headless ? play_headless(*args) : play_in_window(*args);
      });
  add_argument(play, "IMAGE", args->image,
               "intro image: an executable (191,358 bytes) or a raw image (191,134 bytes), - "
               "for standard input, a project folder (built in memory, nothing written), an "
               "archive (.zip, .lha) holding one intro or ARCHIVE:ENTRY; without it, the "
               "built-in demo");
  add_engine_option(play, args->engine,
                    "native: the presentation built into vgaintro (default); x86: the image's "
                    "own code on an emulated CPU, with the same trace");
  // Kept as a handle because the rules below refer to it: options for a headless run need it, and
  // options for a window exclude it. IMAGE, --engine and the two allowances carry neither rule, as
  // they apply to both. A new option should state which group it belongs to.
  const Option headless = add_flag(play, "--headless", args->headless,
                                   "run on emulated time alone, as fast as possible, no window");
  // Made from the same limit the parsers are given, so the range quoted in the help texts cannot
  // drift from the one accepted.
  const std::string retraces = io::range_text(0, run::kRetraceNumberLimit);
  add_key_list_option(play, args->keys, "headless").needs(headless);
  add_number_option(play, "--max-retraces", args->max_retraces, 0, run::kRetraceNumberLimit,
                    "headless: give the run up at retrace N, with exit status 3")
      .needs(headless);
  add_text_option(play, "--trace", "FILE", args->trace,
                  "headless: write the JSON Lines trace to FILE as the run goes ('-': to "
                  "standard output, instead of the presentation's own bytes)")
      .needs(headless);
  add_checked_option(play, "--snapshot-at", "N|end",
                     "headless: at retrace N (" + retraces +
                         ", or seconds such as 12.5s), or at the end of the run, write image.bin, "
                         "vram.bin, dac.bin, "
                         "screen.png, text.bin and text.txt into the snapshot DIR",
                     [args](const std::string& value) -> std::string {
                       // The returned string is the fault, and empty means accepted. "end" sets
                       // only the flag, while a value such as 300 sets only snapshot_at, and
                       // play_headless treats either as a request for a snapshot.
                       if (value == "end") {
                         args->snapshot_at_end = true;
                         return {};
                       }
                       const RetraceTime t = parse_retrace_time(value, run::kRetraceNumberLimit);
                       if (!t.fault.empty()) return "takes a retrace number or 'end': " + t.fault;
                       args->snapshot_at = t.retrace;
                       return {};
                     })
      .needs(headless);
  add_text_option(play, "--snapshot-dir", "DIR", args->snapshot_dir,
                  "headless: where the snapshot goes (created when missing)")
      .needs(headless);
  add_choice_option(play, "--aspect", args->aspect, {"4:3", "square"},
                    "window: the picture at 4:3 as a monitor showed it (default), or with "
                    "square pixels")
      .excludes(headless);
  add_choice_option(play, "--look", args->look, {"plain", "scanlines"},
                    "window: plain (default), or scanlines: a dark gap under each of the 400 "
                    "scan lines where each gets two window pixels or more")
      .excludes(headless);
  add_number_option(play, "--scale", args->scale, 1, kLargestScale,
                    "window: initial size as a multiple of the picture")
      .excludes(headless);
  add_flag(play, "--fullscreen", args->fullscreen, "window: start in full screen")
      .excludes(headless);
  add_text_option(play, "--font", "FILE", args->font, "window: PSF font (8x16) for the text screen")
      .excludes(headless);
  add_text_option(play, "--screenshot-dir", "DIR", args->screenshot_dir,
                  "window: where F12 writes its screenshots (default: the current directory)")
      .excludes(headless);
  // Uses the very list play_in_window searches, so a choice added there is accepted here and found
  // there.
  add_choice_option(play, "--end-screen", args->end_screen, kEndScreenChoices,
                    "window: the closing screen in the terminal: ANSI colour text, the bytes the "
                    "presentation printed through DOS, or nothing; auto: ANSI on a terminal, "
                    "the DOS output otherwise ('raw' is an older name of dos-output)",
                    {{"raw", "dos-output"}})
      .excludes(headless);
  add_retrace_time_option(play, "--start-at", "N",
                          "window: run the retraces before N (" + retraces +
                              ", or seconds such as 12.5s) at once, unseen, and show the intro "
                              "from there on",
                          args->start_at)
      .excludes(headless);
  add_flag(play, "--watch", args->watch,
           "window, project folder: rebuild whenever a file of the project changes and play "
           "the new build on in the same window from the retrace reached (a failed build is "
           "shown and the last good one keeps playing)")
      .excludes(headless);
  // Both allowances reach the builder through project_build_options, whether the project is built
  // once or again and again under --watch.
  add_allow_outside_option(play, args->outside);
  add_allow_out_of_limits_option(play, args->limits);
  play.add_note(
      "Headless: standard output receives exactly the bytes the presentation prints; all "
      "messages of vgaintro go to standard error. Same image and same keys give "
      "byte-identical output and trace. Retrace numbers, here as everywhere, are decimal digits "
      "only.");
  play.add_example("vgaintro play", "the built-in demo in a window");
  play.add_example("vgaintro play myintro --watch", "a project, rebuilt in place on every save");
  play.add_example("vgaintro play intro.exe --headless --keys esc@300 --max-retraces 5000",
                   "headless: Esc at retrace 300; give up at retrace 5000 if it has not ended");
  play.add_example(
      "vgaintro play --headless --keys esc@300 --snapshot-at end --snapshot-dir snap",
      "the demo's closing text screen as snap/screen.png, snap/text.bin and snap/text.txt");
}

}  // namespace vgaintro::app
