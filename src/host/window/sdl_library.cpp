#include "host/window/sdl_library.hpp"

#include <memory>
#include <stdexcept>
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

[[noreturn]] void missing(const std::string& what) {
  throw std::runtime_error("the window needs SDL (" + std::string(kLibrary) + "): " + what +
                           "; install it (Debian: " + kPackage + ") or play with --headless");
}

SdlLibrary load() {
  // Kept loaded for the rest of the run: the functions below point into it.
  static const auto library = std::make_unique<io::SharedLibrary>(kLibrary);
  if (!library->loaded()) missing(library->error());
  SdlLibrary functions;
  const auto find = [&](const char* name, auto& pointer) {
    pointer = library->get<std::remove_reference_t<decltype(pointer)>>(name);
    if (pointer == nullptr) missing(std::string("it has no ") + name);
  };
#define VGAINTRO_SDL_FUNCTION_FIND(name) find(#name, functions.name);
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
