#include "record/video_libraries.hpp"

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

VideoLibraries load() {
  // record and gallery both make videos: the way without them is said for each.
  const std::string advice = std::string("install FFmpeg's libraries (Debian: ") + kPackages +
                             "), or do without videos: record to GIF or PNG frames, or give "
                             "gallery --no-video";
  static const io::RequiredLibrary format(kFormatLibrary, "video recording", advice);
  static const io::RequiredLibrary scale(kScaleLibrary, "video recording", advice);
  VideoLibraries functions;
#define VGAINTRO_VIDEO_FUNCTION_FIND(library, name) \
  functions.name = library.function<decltype(functions.name)>(#name);
#define VGAINTRO_FORMAT_FUNCTION_FIND(name) VGAINTRO_VIDEO_FUNCTION_FIND(format, name)
#define VGAINTRO_SCALE_FUNCTION_FIND(name) VGAINTRO_VIDEO_FUNCTION_FIND(scale, name)
  VGAINTRO_FORMAT_FUNCTIONS(VGAINTRO_FORMAT_FUNCTION_FIND)
  VGAINTRO_SCALE_FUNCTIONS(VGAINTRO_SCALE_FUNCTION_FIND)
#undef VGAINTRO_FORMAT_FUNCTION_FIND
#undef VGAINTRO_SCALE_FUNCTION_FIND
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
