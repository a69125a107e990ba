// The name of an archive entry as vgaintro shows it, and as ARCHIVE:ENTRY gives it back. Names
// come from untrusted archives: one made on DOS holds code page 437 bytes (not UTF-8), and any
// may hold control characters (a newline that would split a line of `scan`, an escape sequence
// that would act on the terminal it is printed to).
#pragma once

#include <string>
#include <string_view>

namespace vgaintro::collection {

// UTF-8 as it is; a name that is not UTF-8 read as code page 437; every control character
// (00h-1Fh, 7Fh, and U+0080-U+009F) written as \xNN.
std::string shown_entry_name(std::string_view raw);

// A file name found in a folder search, shown: its bytes as they are, but for the control
// characters 00h-1Fh and 7Fh written as \xNN (a folder unpacked from an archive holds the same
// untrusted names).
std::string shown_file_name(std::string_view raw);

}  // namespace vgaintro::collection
