#include "host/window/window_player.hpp"

#include <cstdio>

namespace vgaintro::host::window {

// Not built yet.
int play_in_window(image::IntroImage, const WindowOptions&) {
  std::fputs("vgaintro: the window player is not available yet; use --headless\n", stderr);
  return 1;
}

}  // namespace vgaintro::host::window
