// What the X server itself says about the player's window, for the cases where SDL's own idea
// differs: without a window manager that handles full screen, SDL believes the window has the
// screen's size while the server left it as it was.
#pragma once

#include <SDL.h>

#include <optional>

#include "host/window/picture_layout.hpp"
#include "io/shared_library.hpp"

namespace vgaintro::host::window {

// The X libraries are used through io::SharedLibrary, so that the player links none of its own;
// libX11 is always the copy SDL has loaded.
inline constexpr const char* kX11Library = "libX11.so.6";
inline constexpr auto kLoadedX11 = io::SharedLibrary::Open::only_if_loaded;

// The window's size on the X server; nothing when the window is not on X11.
std::optional<WindowSize> x11_window_size(SDL_Window* window);

// False when the window is on an X server whose window manager does not announce full-screen
// windows (no window manager, or a minimal one): asking it for full screen does nothing there.
bool window_manager_does_fullscreen(SDL_Window* window);

// Whether input from the X server is waiting for the window. Once a frame, when Xlib's queue is
// empty (after the shared image has taken its report out of it), one non-blocking read brings
// in what the server has sent: after a put at once (its report is due), else only when a poll
// of the connection tells that the server has sent anything. SDL's own event pump makes about
// ten system calls to find the same. Where the window is not on X11 there is no such check and
// input always counts as waiting.
class X11InputCheck {
 public:
  explicit X11InputCheck(SDL_Window* window);
  X11InputCheck(const X11InputCheck&) = delete;
  X11InputCheck& operator=(const X11InputCheck&) = delete;

  // When Xlib's queue is empty and the server has sent something, one non-blocking read: what
  // it sent joins the queue. `report_awaited`: the server owes a report, which it has most
  // likely sent in the frame's time, so the read needs no look at the socket first.
  void read_connection(bool report_awaited) const;
  // True when Xlib's queue holds events, without reading (after the shared image has taken its
  // reports out, all of them are for SDL).
  [[nodiscard]] bool input_waiting() const;

 private:
  io::SharedLibrary x11_{kX11Library, kLoadedX11};
  void* display_ = nullptr;
  int (*events_queued_)(void*, int) = nullptr;
  int (*queue_length_)(void*) = nullptr;
  int socket_ = -1;  // the connection's
};

}  // namespace vgaintro::host::window
