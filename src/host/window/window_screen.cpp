#include "host/window/window_screen.hpp"

#include <SDL_syswm.h>
#include <dlfcn.h>

#include <ctime>

#include "host/window/display_session.hpp"

namespace vgaintro::host::window {

namespace {

// True when the X server has no direct-rendering extension, so that OpenGL on it is drawn by
// the processor (Xvfb, VNC and most remote sessions). Drawing the frames through a software GL
// costs several times the processor time and memory of the whole player; a plain window
// framebuffer shows the same pixels. libX11 is the one SDL has loaded.
bool x_server_lacks_direct_rendering(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (x11 == nullptr) return false;
  using QueryExtension = Bool (*)(Display*, const char*, int*, int*, int*);
  const auto query = reinterpret_cast<QueryExtension>(dlsym(x11, "XQueryExtension"));
  bool lacks = false;
  if (query != nullptr) {
    int opcode = 0, event = 0, error = 0;
    lacks = !query(info.info.x11.display, "DRI3", &opcode, &event, &error) &&
            !query(info.info.x11.display, "DRI2", &opcode, &event, &error);
  }
  dlclose(x11);
  return lacks;
}

}  // namespace

// No renderer (null) means the window is drawn through its surface by the processor.
std::unique_ptr<SDL_Renderer, SdlDeleter> create_renderer(SDL_Window* window, bool& ok) {
  ok = true;
  std::unique_ptr<SDL_Renderer, SdlDeleter> renderer;
  if (!has_environment(SDL_HINT_RENDER_DRIVER) && x_server_lacks_direct_rendering(window)) {
    // No vsync there: frames are shown as they arrive, at the emulated rate.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface != nullptr && surface->format->BytesPerPixel == 4) return renderer;
    renderer.reset(SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE));
    if (renderer) return renderer;
  }
  renderer.reset(SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC));
  if (!renderer) renderer.reset(SDL_CreateRenderer(window, -1, 0));
  ok = renderer != nullptr;
  return renderer;
}

std::string screenshot_stem(std::uint64_t retrace) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char when[32];
  std::strftime(when, sizeof when, "%Y%m%d-%H%M%S", &local);
  return std::string("vgaintro-") + when + "-retrace" + std::to_string(retrace);
}

}  // namespace vgaintro::host::window
