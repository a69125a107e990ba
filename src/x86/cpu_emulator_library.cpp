#include "x86/cpu_emulator_library.hpp"

#include <memory>
#include <stdexcept>
#include <string>

#include "io/shared_library.hpp"

namespace vgaintro::x86 {

namespace {

#define VGAINTRO_STRINGIFY_VALUE(x) VGAINTRO_STRINGIFY(x)
#define VGAINTRO_STRINGIFY(x) #x
// The major version the header describes: another has another ABI.
constexpr const char* kLibrary = "libunicorn.so." VGAINTRO_STRINGIFY_VALUE(UC_API_MAJOR);
constexpr const char* kPackage = "libunicorn" VGAINTRO_STRINGIFY_VALUE(UC_API_MAJOR);  // Debian's
#undef VGAINTRO_STRINGIFY_VALUE
#undef VGAINTRO_STRINGIFY

[[noreturn]] void missing(const std::string& what) {
  throw std::runtime_error("the x86 engine needs the Unicorn CPU emulator (" +
                           std::string(kLibrary) + "): " + what +
                           "; install it (Debian: " + kPackage + ") or play with --engine native");
}

CpuEmulatorLibrary load() {
  // Kept loaded for the rest of the run: the functions below point into it.
  static const auto library = std::make_unique<io::SharedLibrary>(kLibrary);
  if (!library->loaded()) missing(library->error());
  CpuEmulatorLibrary functions;
  const auto find = [&](const char* name, auto& pointer) {
    pointer = library->get<std::remove_reference_t<decltype(pointer)>>(name);
    if (pointer == nullptr) missing(std::string("it has no ") + name);
  };
#define VGAINTRO_CPU_EMULATOR_FIND(name) find(#name, functions.name);
  VGAINTRO_CPU_EMULATOR_FUNCTIONS(VGAINTRO_CPU_EMULATOR_FIND)
#undef VGAINTRO_CPU_EMULATOR_FIND
  return functions;
}

}  // namespace

const CpuEmulatorLibrary& cpu_emulator() {
  // A failed load throws out of the initialisation, so the next call tries again.
  static const CpuEmulatorLibrary functions = load();
  return functions;
}

}  // namespace vgaintro::x86
