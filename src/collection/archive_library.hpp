// libarchive, opened when the first archive is read: it brings XML and Unicode libraries with it
// (some 40 MB), whose loading would otherwise delay every command. The functions are called
// through this table, each named as the library names it.
#pragma once

#include <archive.h>
#include <archive_entry.h>

#define VGAINTRO_ARCHIVE_FUNCTIONS(X) \
  X(archive_read_new)                 \
  X(archive_read_free)                \
  X(archive_read_support_format_zip)  \
  X(archive_read_support_format_lha)  \
  X(archive_read_set_options)         \
  X(archive_read_open_filename)       \
  X(archive_read_next_header)         \
  X(archive_read_data)                \
  X(archive_read_data_skip)           \
  X(archive_error_string)             \
  X(archive_entry_pathname)           \
  X(archive_entry_pathname_utf8)      \
  X(archive_entry_filetype)           \
  X(archive_entry_size)               \
  X(archive_entry_size_is_set)

namespace vgaintro::collection {

struct ArchiveLibrary {
#define VGAINTRO_ARCHIVE_FUNCTION_POINTER(name) decltype(&::name) name = nullptr;
  VGAINTRO_ARCHIVE_FUNCTIONS(VGAINTRO_ARCHIVE_FUNCTION_POINTER)
#undef VGAINTRO_ARCHIVE_FUNCTION_POINTER
};

// Opens the library on the first call. Throws std::runtime_error naming the library and its
// package when it is missing.
const ArchiveLibrary& archive_library();

}  // namespace vgaintro::collection
