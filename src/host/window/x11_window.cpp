/*
 * Asks the X server about a window directly, with the display and window handles SDL holds and
 * functions looked up by name in libX11. Both queries start from x11_handles() and give a plain
 * answer when it has nothing. Their fallbacks differ: the size comes back empty, while the
 * full-screen query says true, which leaves the matter to SDL.
 */
#include "host/window/x11_window.hpp"

#include <SDL_syswm.h>
#include <X11/Xatom.h>

#include "host/window/sdl_library.hpp"

namespace vgaintro::host::window {

namespace {

// Both handles belong to SDL; they are borrowed for one query and not closed here.
struct X11Handles {
  Display* display = nullptr;
  Window window = 0;
};

std::optional<X11Handles> x11_handles(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !sdl().SDL_GetWindowWMInfo(window, &info) ||
      info.subsystem != SDL_SYSWM_X11) {
    return std::nullopt;
  }
  return X11Handles{info.info.x11.display, info.info.x11.window};
}

}  // namespace

std::optional<WindowSize> x11_window_size(SDL_Window* window) {
  const auto x = x11_handles(window);
  if (!x) return std::nullopt;
  const io::SharedLibrary x11(kX11Library, kLoadedX11);
  using GetGeometry = Status (*)(Display*, Drawable, Window*, int*, int*, unsigned*, unsigned*,
                                 unsigned*, unsigned*);
  const auto get_geometry = x11.get<GetGeometry>("XGetGeometry");
  if (get_geometry == nullptr) return std::nullopt;
  Window root = 0;
  int at_x = 0, at_y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  // A zero status means the query failed. The width and height leave out the window's border.
  if (get_geometry(x->display, x->window, &root, &at_x, &at_y, &width, &height, &border, &depth) ==
      0) {
    return std::nullopt;
  }
  return WindowSize{static_cast<int>(width), static_cast<int>(height)};
}

bool window_manager_does_fullscreen(SDL_Window* window) {
  const auto x = x11_handles(window);
  if (!x) return true;
  const io::SharedLibrary x11(kX11Library, kLoadedX11);
  using InternAtom = Atom (*)(Display*, const char*, Bool);
  using GetProperty = int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*,
                              unsigned long*, unsigned long*, unsigned char**);
  using DefaultRoot = Window (*)(Display*);
  using Free = int (*)(void*);
  const auto intern = x11.get<InternAtom>("XInternAtom");
  const auto get_property = x11.get<GetProperty>("XGetWindowProperty");
  const auto default_root = x11.get<DefaultRoot>("XDefaultRootWindow");
  const auto free = x11.get<Free>("XFree");
  if (intern == nullptr || get_property == nullptr || default_root == nullptr || free == nullptr) {
    return true;
  }
  // The window manager lists what it handles in the root window's _NET_SUPPORTED atoms.
  const Atom supported = intern(x->display, "_NET_SUPPORTED", True);
  const Atom fullscreen = intern(x->display, "_NET_WM_STATE_FULLSCREEN", True);
  // With True as the last argument XInternAtom does not create a missing atom but returns 0. If no
  // client has ever made one of these names, no window manager can have announced it.
  if (supported == 0 || fullscreen == 0) return false;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  constexpr long kMaxAtoms = 4096;  // bounds the read whatever the property holds
  // The length is counted in units of 32 bits, so this reads up to 4096 atoms; one listed beyond
  // that would not be found.
  if (get_property(x->display, default_root(x->display), supported, 0, kMaxAtoms, False, XA_ATOM,
                   &type, &format, &count, &remaining, &data) != Success ||
      data == nullptr) {
    return false;
  }
  bool found = false;
  // Xlib delivers items of format 32 as C longs, eight bytes each on 64-bit Linux, hence the
  // unsigned long pointer. Data of another type or format is not read as atoms.
  if (type == XA_ATOM && format == 32) {
    const auto* atoms = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == fullscreen;
  }
  // Xlib allocated the data, so it is released with XFree, after the last look at the atoms.
  free(data);
  return found;
}

}  // namespace vgaintro::host::window
