// Every command that writes a file named on its command line (-o FILE, --palette, --trace) asks
// for a folder that exists: a missing one is refused before any work, in the words of a failed
// write, rather than made, since a slip in its name would otherwise leave the output where
// nobody looks. Only the names made from a template ({name}) get their folders made.
#pragma once

#include <string>

namespace vgaintro::app {

// When the folder of `output` (a file name, or "-") is missing, or is a file: says so on
// standard error and returns true, for the command to end with status 1.
bool refuse_missing_output_folder(const std::string& output);

}  // namespace vgaintro::app
