// Xvfb started with -displayfd FD writes its display number to FD once it accepts connections.
#pragma once

#include <string>

namespace vgaintro::testing {

// Reads that number from the pipe's read end (waiting up to 10 s) and closes it; ":N", or
// empty when the server wrote nothing.
std::string read_xvfb_display(int read_fd);

}  // namespace vgaintro::testing
