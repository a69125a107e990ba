#include "collection/archive_library.hpp"

#include "io/shared_library.hpp"

namespace vgaintro::collection {

namespace {

ArchiveLibrary load() {
  static const io::RequiredLibrary library(
      "libarchive.so.13", "reading archives",
      "install libarchive (Debian: libarchive13), or unpack the archive and give its files");
  ArchiveLibrary functions;
#define VGAINTRO_ARCHIVE_FUNCTION_FIND(name) \
  functions.name = library.function<decltype(functions.name)>(#name);
  VGAINTRO_ARCHIVE_FUNCTIONS(VGAINTRO_ARCHIVE_FUNCTION_FIND)
#undef VGAINTRO_ARCHIVE_FUNCTION_FIND
  return functions;
}

}  // namespace

const ArchiveLibrary& archive_library() {
  static const ArchiveLibrary functions = load();
  return functions;
}

}  // namespace vgaintro::collection
