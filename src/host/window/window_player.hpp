// The window player: the intro in a real window, in real time, with the real keyboard.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "host/image_feed.hpp"
#include "image/intro_image.hpp"
#include "render/look.hpp"
#include "run/presentation.hpp"

namespace vgaintro::host::window {

enum class Aspect { four_by_three, square };
enum class EndScreen { automatic, ansi, dos_output, none };

struct WindowOptions {
  run::Engine engine = run::Engine::native;
  Aspect aspect = Aspect::four_by_three;
  render::Look look = render::Look::plain;
  std::optional<int> scale;  // initial window size as a multiple of 320x200 (4:3: 320x240)
  bool fullscreen = false;
  std::optional<std::filesystem::path> font;   // PSF font for the text screen
  std::filesystem::path screenshot_dir = ".";  // where F12 writes
  EndScreen end_screen = EndScreen::automatic;
  std::string image_name;      // for messages
  std::string image_argument;  // IMAGE as given on the command line; empty for the built-in demo
  std::uint64_t start_at = 0;  // the first retrace shown; those before it run at once, unseen
  // When set, receives the number of the last retrace wait the run began (where a restarted
  // run can take up).
  std::uint64_t* retrace_reached = nullptr;
  // When set, each image it gives takes the place of the one playing, in the same window, from
  // the retrace reached (the retraces before it run at once, unseen).
  ImageFeed* image_feed = nullptr;
};

// Plays the presentation in a window; returns the process exit status (the presentation's own
// exit code, 1 when no display can be opened, 2 for an unusable font or screenshot directory).
int play_in_window(image::IntroImage image, const WindowOptions& options);

}  // namespace vgaintro::host::window
