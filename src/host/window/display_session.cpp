#include "host/window/display_session.hpp"

#include <SDL.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <vector>

#include "host/window/sdl_library.hpp"
#include "host/window/x11_window.hpp"
#include "io/shared_library.hpp"

namespace vgaintro::host::window {

bool has_environment(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0';
}

namespace {

// SDL wakes its own event wait by sending the window an event over a second X connection. A
// key that ends the program can be read inside that wait, so such a wakeup may reach the
// server after the window is gone, on the other connection; Xlib's default handler would then
// end the process with status 1 and an error dump. That one error is harmless and ignored;
// every other goes to the handler that was there before.
using XErrorHandlerFn = int (*)(Display*, XErrorEvent*);
XErrorHandlerFn previous_x_error_handler = nullptr;
constexpr unsigned char kXSendEventRequest = 25;

int ignore_late_wakeups(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == kXSendEventRequest) return 0;
  return previous_x_error_handler != nullptr ? previous_x_error_handler(display, error) : 0;
}

// Installed before SDL opens the display: SDL keeps the handler it finds and puts it back before
// it closes its connections, which is when such an error is read. libX11 stays loaded.
void install_x_error_filter() {
  static const io::SharedLibrary x11(kX11Library, io::SharedLibrary::Open::for_good);
  if (const auto set = x11.get<XErrorHandlerFn (*)(XErrorHandlerFn)>("XSetErrorHandler")) {
    previous_x_error_handler = set(ignore_late_wakeups);
  }
}

}  // namespace

// Opens a video driver that puts a window on a screen. Left to itself SDL falls back to its
// offscreen driver, which would play the intro to nobody, and its Wayland driver prints errors
// of its own without a session; so unless the user names a driver, only the desktop drivers
// whose session is announced are tried.
bool open_display(std::string& reason) {
  if (has_environment("DISPLAY")) install_x_error_filter();
  if (has_environment("SDL_VIDEODRIVER")) {
    if (sdl().SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    reason = sdl().SDL_GetError();
    return false;
  }
  std::vector<const char*> drivers;
  if (has_environment("DISPLAY")) drivers.push_back("x11");
  if (has_environment("WAYLAND_DISPLAY")) drivers.push_back("wayland");
  if (drivers.empty()) {
    reason = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    return false;
  }
  for (const char* driver : drivers) {
    sdl().SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    if (sdl().SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    reason = std::string(driver) == "x11"
                 ? std::string("cannot open the X display ") + std::getenv("DISPLAY")
                 : std::string("cannot connect to the Wayland display ") +
                       std::getenv("WAYLAND_DISPLAY");
  }
  return false;
}

}  // namespace vgaintro::host::window
