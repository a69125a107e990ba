#include "record/video_libraries.hpp"

#include <memory>
#include <stdexcept>
#include <string>

#include "io/shared_library.hpp"

namespace vgaintro::record {

namespace {

// The names of the libraries the headers were compiled against: another major version has
// another ABI.
#define VGAINTRO_FORMAT_MAJOR AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR)
#define VGAINTRO_SCALE_MAJOR AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR)
constexpr const char* kFormatLibrary = "libavformat.so." VGAINTRO_FORMAT_MAJOR;
constexpr const char* kScaleLibrary = "libswscale.so." VGAINTRO_SCALE_MAJOR;
// Debian names the packages after the major versions.
constexpr const char* kPackages =
    "libavformat" VGAINTRO_FORMAT_MAJOR ", libswscale" VGAINTRO_SCALE_MAJOR;
#undef VGAINTRO_FORMAT_MAJOR
#undef VGAINTRO_SCALE_MAJOR

[[noreturn]] void missing(const std::string& what) {
  throw std::runtime_error("video recording needs FFmpeg's libraries (" +
                           std::string(kFormatLibrary) + " and " + kScaleLibrary + "): " + what +
                           "; install them (Debian: " + kPackages +
                           ") or record to GIF or PNG frames instead");
}

VideoLibraries load() {
  // Kept loaded for the rest of the run: the functions below point into them.
  static const auto format = std::make_unique<io::SharedLibrary>(kFormatLibrary);
  static const auto scale = std::make_unique<io::SharedLibrary>(kScaleLibrary);
  if (!format->loaded()) missing(format->error());
  if (!scale->loaded()) missing(scale->error());
  VideoLibraries functions;
  // libavformat's own lookups reach libavcodec and libavutil, which it needs.
  const auto find = [&](const char* name, auto& pointer) {
    using Pointer = std::remove_reference_t<decltype(pointer)>;
    pointer = format->get<Pointer>(name);
    if (pointer == nullptr) pointer = scale->get<Pointer>(name);
    if (pointer == nullptr) missing(std::string("they have no ") + name);
  };
#define VGAINTRO_VIDEO_FUNCTION_FIND(name) find(#name, functions.name);
  VGAINTRO_VIDEO_FUNCTIONS(VGAINTRO_VIDEO_FUNCTION_FIND)
#undef VGAINTRO_VIDEO_FUNCTION_FIND
  return functions;
}

}  // namespace

const VideoLibraries& video_libraries() {
  // A failed load throws out of the initialisation, so the next call tries again.
  static const VideoLibraries functions = load();
  return functions;
}

}  // namespace vgaintro::record
