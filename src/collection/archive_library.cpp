#include "collection/archive_library.hpp"

#include "io/shared_library.hpp"

namespace vgaintro::collection {

namespace {

ArchiveLibrary load() {
  // One ABI under this name, in a package renamed with Debian 13 (64-bit time on every
  // architecture): which one a machine has is not known when this is compiled.
  static const io::RequiredLibrary library(
      "libarchive.so.13", "reading archives",
      "install libarchive (Debian: libarchive13t64, or libarchive13 before Debian 13), or unpack "
      "the archive and give its files");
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
