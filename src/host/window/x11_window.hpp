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

}  // namespace vgaintro::host::window
