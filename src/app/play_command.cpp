// vgaintro play [IMAGE]: in a window, or headless and deterministic with --headless.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/commands.hpp"
#include "app/exit_status.hpp"
#include "app/project_watch.hpp"
#include "authoring/project_builder.hpp"
#include "demo/demo_intro.hpp"
#include "host/headless_runner.hpp"
#include "host/key_script.hpp"
#ifdef VGAINTRO_HAVE_WINDOW
#include "host/window/window_player.hpp"
#endif
#include "image/executable_form.hpp"

namespace vgaintro::app {

namespace {

struct PlayArguments {
  std::string image;
  bool headless = false;
  std::string keys;
  std::optional<std::uint64_t> max_retraces;
  std::string trace;
  std::optional<std::uint64_t> snapshot_at;
  std::string snapshot_dir;
  std::string aspect = "4:3";
  std::optional<int> scale;
  bool fullscreen = false;
  std::string font;
  std::string end_screen = "auto";
  bool watch = false;
};

// A folder, or a file named intro.toml, is a project: built in memory and played.
bool is_project(const std::string& argument) {
  std::error_code error;
  return !argument.empty() &&
         (std::filesystem::is_directory(argument, error) ||
          std::filesystem::path(argument).filename() == authoring::kProjectFileName);
}

// An image piped in ("-"): read to one byte past the largest valid size, so a long file shows.
image::IntroImage read_standard_input() {
  std::vector<std::uint8_t> bytes(image::kExecutableSize + 1);
  std::size_t got = 0;
  while (got < bytes.size()) {
    const std::size_t n = std::fread(bytes.data() + got, 1, bytes.size() - got, stdin);
    if (n == 0) break;
    got += n;
  }
  bytes.resize(got);
  return image::parse_image_file(bytes, "standard input");
}

// The image to play, or nothing after a message on stderr.
std::optional<image::IntroImage> load(const PlayArguments& args) {
  try {
    if (is_project(args.image)) {
      authoring::BuiltProject built = authoring::build_project(args.image, {});
      for (const std::string& w : built.warnings) std::fprintf(stderr, "vgaintro: %s\n", w.c_str());
      return std::move(built.image);
    }
    if (args.image == "-") return read_standard_input();
    return args.image.empty() ? demo::make_demo_intro() : image::load_image_file(args.image);
  } catch (const image::ImageFileError& e) {
    std::fprintf(stderr, "vgaintro: %s\n", e.what());
    return std::nullopt;
  } catch (const authoring::BuildError& e) {
    std::fprintf(stderr, "vgaintro: %s\n", e.what());
    return std::nullopt;
  }
}

int bad_usage(const std::string& message) {
  std::fprintf(stderr, "vgaintro play: %s\n", message.c_str());
  return kExitBadInput;
}

int play_headless(const PlayArguments& args) {
  host::HeadlessOptions options;
  try {
    options.keys = host::parse_key_script(args.keys);
  } catch (const host::KeyScriptError& e) {
    return bad_usage(e.what());
  }
  if (args.snapshot_at.has_value() != !args.snapshot_dir.empty()) {
    return bad_usage("--snapshot-at and --snapshot-dir go together; give both");
  }
  options.max_retraces = args.max_retraces;
  if (!args.trace.empty()) options.trace = args.trace;
  options.snapshot_at = args.snapshot_at;
  if (!args.snapshot_dir.empty()) options.snapshot_dir = args.snapshot_dir;
  options.show_progress = isatty(STDERR_FILENO) == 1;

  auto image = load(args);
  if (!image) return kExitBadInput;
  const host::HeadlessResult result = host::run_headless(std::move(*image), options);
  if (!result.ended) {
    std::fprintf(stderr,
                 "vgaintro: stopped at retrace %llu by --max-retraces; the presentation had not "
                 "ended (give a key such as --keys esc@N to end it)\n",
                 static_cast<unsigned long long>(result.retraces));
  }
  return result.exit_status;
}

#ifndef VGAINTRO_HAVE_WINDOW
int play_in_window(const PlayArguments&) {
  std::fputs(
      "vgaintro: this build has no window player; play headless with 'vgaintro play IMAGE "
      "--headless --keys esc@N'\n",
      stderr);
  return kExitRunFailure;
}
#else
int play_in_window(const PlayArguments& args) {
  host::window::WindowOptions options;
  if (args.aspect == "4:3") {
    options.aspect = host::window::Aspect::four_by_three;
  } else if (args.aspect == "square") {
    options.aspect = host::window::Aspect::square;
  } else {
    return bad_usage("--aspect takes 4:3 or square, not '" + args.aspect + "'");
  }
  options.scale = args.scale;
  options.fullscreen = args.fullscreen;
  if (!args.font.empty()) options.font = args.font;
  if (args.end_screen == "auto") {
    options.end_screen = host::window::EndScreen::automatic;
  } else if (args.end_screen == "ansi") {
    options.end_screen = host::window::EndScreen::ansi;
  } else if (args.end_screen == "raw") {
    options.end_screen = host::window::EndScreen::raw;
  } else if (args.end_screen == "none") {
    options.end_screen = host::window::EndScreen::none;
  } else {
    return bad_usage("--end-screen takes auto, ansi, raw or none, not '" + args.end_screen + "'");
  }
  options.image_name = args.image.empty() ? "the built-in demo" : args.image;
  options.image_argument = args.image;
  auto image = load(args);
  if (!image) return kExitBadInput;
  return host::window::play_in_window(std::move(*image), options);
}
#endif

int play_watching_project(const PlayArguments& args) {
  if (!is_project(args.image)) return bad_usage("--watch plays a project folder: give DIR");
  std::vector<std::string> window;
  window.insert(window.end(), {"--aspect", args.aspect, "--end-screen", args.end_screen});
  if (args.scale) window.insert(window.end(), {"--scale", std::to_string(*args.scale)});
  if (args.fullscreen) window.push_back("--fullscreen");
  if (!args.font.empty()) window.insert(window.end(), {"--font", args.font});
  return play_watching(args.image, window);
}

}  // namespace

std::function<int()> add_play_command(CLI::App& app) {
  auto args = std::make_shared<PlayArguments>();
  CLI::App* play = app.add_subcommand(
      "play",
      "Play an intro image (the built-in demo when none is given): in a window, or headless "
      "and deterministic with --headless.");
  play->add_option("IMAGE", args->image,
                   "intro image: an executable (191,358 bytes) or a raw image (191,134 bytes), "
                   "or a project folder (built in memory, nothing written)");
  auto* headless = play->add_flag("--headless", args->headless,
                                  "run on emulated time alone, as fast as possible, no window");
  play->add_option("--keys", args->keys,
                   "headless key script: KEY@N,... delivers KEY during the wait of retrace N; "
                   "KEY is a name (" +
                       host::key_names() + ")")
      ->needs(headless);
  play->add_option("--max-retraces", args->max_retraces,
                   "headless: give the run up at retrace N (exit status 3)")
      ->needs(headless);
  play->add_option("--trace", args->trace, "headless: write the JSON Lines trace to FILE")
      ->needs(headless);
  play->add_option("--snapshot-at", args->snapshot_at,
                   "headless: at retrace N write image.bin, vram.bin, dac.bin, screen.png")
      ->needs(headless);
  play->add_option("--snapshot-dir", args->snapshot_dir, "headless: where the snapshot goes")
      ->needs(headless);
  play->add_option("--aspect", args->aspect, "window: 4:3 (as a monitor showed it) or square")
      ->excludes(headless);
  play->add_option("--scale", args->scale, "window: initial size as a multiple of the picture")
      ->check(CLI::Range(1, 16))
      ->excludes(headless);
  play->add_flag("--fullscreen", args->fullscreen, "window: start in full screen")
      ->excludes(headless);
  play->add_option("--font", args->font, "window: PSF font file for the text screen")
      ->excludes(headless);
  play->add_option("--end-screen", args->end_screen,
                   "window: closing screen in the terminal: auto, ansi, raw or none")
      ->excludes(headless);
  play->footer(
      "Headless: standard output receives exactly the bytes the presentation prints; all\n"
      "messages of vgaintro go to standard error. Same image and same keys give\n"
      "byte-identical output.");
  play->add_flag("--watch", args->watch,
                 "window, project folder: rebuild and restart whenever a file of the project "
                 "changes")
      ->excludes(headless);
  return [args] {
    if (args->watch) return play_watching_project(*args);
    return args->headless ? play_headless(*args) : play_in_window(*args);
  };
}

}  // namespace vgaintro::app
