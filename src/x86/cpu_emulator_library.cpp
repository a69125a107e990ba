#include "x86/cpu_emulator_library.hpp"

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

CpuEmulatorLibrary load() {
  static const io::RequiredLibrary library(
      kLibrary, "the x86 engine",
      std::string("install it (Debian: ") + kPackage + ") or play with --engine native");
  CpuEmulatorLibrary functions;
#define VGAINTRO_CPU_EMULATOR_FIND(name) \
  functions.name = library.function<decltype(functions.name)>(#name);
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
