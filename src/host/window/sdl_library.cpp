#include "host/window/sdl_library.hpp"

#include <string>

#include "io/shared_library.hpp"

namespace vgaintro::host::window {

namespace {

#define VGAINTRO_STRINGIFY_VALUE(x) VGAINTRO_STRINGIFY(x)
#define VGAINTRO_STRINGIFY(x) #x
// SDL 2 keeps one ABI under this name; the package is Debian's.
constexpr const char* kLibrary = "libSDL" VGAINTRO_STRINGIFY_VALUE(SDL_MAJOR_VERSION) "-2.0.so.0";
constexpr const char* kPackage = "libsdl" VGAINTRO_STRINGIFY_VALUE(SDL_MAJOR_VERSION) "-2.0-0";
#undef VGAINTRO_STRINGIFY_VALUE
#undef VGAINTRO_STRINGIFY

SdlLibrary load() {
  static const io::RequiredLibrary library(
      kLibrary, "the window",
      std::string("install it (Debian: ") + kPackage + ") or play with --headless");
  SdlLibrary functions;
#define VGAINTRO_SDL_FUNCTION_FIND(name) \
  functions.name = library.function<decltype(functions.name)>(#name);
  VGAINTRO_SDL_FUNCTIONS(VGAINTRO_SDL_FUNCTION_FIND)
#undef VGAINTRO_SDL_FUNCTION_FIND
  return functions;
}

}  // namespace

const SdlLibrary& sdl() {
  // A failed load throws out of the initialisation, so the next call tries again.
  static const SdlLibrary functions = load();
  return functions;
}

}  // namespace vgaintro::host::window
