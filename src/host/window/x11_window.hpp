// What the X server itself says about the player's window, for the cases where SDL's own idea
// differs: without a window manager that handles full screen, SDL believes the window has the
// screen's size while the server left it as it was.
#pragma once

#include <SDL.h>

#include <optional>

#include "host/window/picture_layout.hpp"

namespace vgaintro::host::window {

// A shared library used through dlsym, so that the player links no X library of its own; with
// `only_if_loaded` it is the copy SDL has loaded already, or none.
class LoadedLibrary {
 public:
  LoadedLibrary(const char* name, bool only_if_loaded);
  ~LoadedLibrary();
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;

  // The function `name`, or null (also when the library is not there).
  template <typename F>
  [[nodiscard]] F get(const char* name) const {
    return reinterpret_cast<F>(symbol(name));
  }

 private:
  [[nodiscard]] void* symbol(const char* name) const;
  void* handle_;
};

inline constexpr const char* kX11Library = "libX11.so.6";

// The window's size on the X server; nothing when the window is not on X11.
std::optional<WindowSize> x11_window_size(SDL_Window* window);

// False when the window is on an X server whose window manager does not announce full-screen
// windows (no window manager, or a minimal one): asking it for full screen does nothing there.
bool window_manager_does_fullscreen(SDL_Window* window);

// Whether input from the X server is waiting for the window, found by one non-blocking read of
// the connection (or Xlib's queue); SDL's own event pump makes about ten system calls to find
// the same. Where the window is not on X11 there is no such check and input always counts as
// waiting.
class X11InputCheck {
 public:
  explicit X11InputCheck(SDL_Window* window);
  X11InputCheck(const X11InputCheck&) = delete;
  X11InputCheck& operator=(const X11InputCheck&) = delete;

  [[nodiscard]] bool input_waiting() const;

 private:
  LoadedLibrary x11_{kX11Library, true};
  void* display_ = nullptr;
  int (*events_queued_)(void*, int) = nullptr;
};

}  // namespace vgaintro::host::window
