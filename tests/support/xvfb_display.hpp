// Xvfb started with -displayfd FD writes its display number to FD once it accepts connections.
#pragma once

#include <string>
#include <vector>

namespace vgaintro::testing {

// The command line of a virtual X server for a test: a display number of its own choosing
// written to `display_fd`, one screen of `screen` ("WIDTHxHEIGHTxDEPTH"), no network, and no
// reset when its last client leaves. A server that resets closes the connections that arrive
// meanwhile: a client that opens the display twice (SDL 1.2 probes it, closes it and opens it
// again) then fails to open it when the machine is busy.
std::vector<std::string> xvfb_command(int display_fd, const std::string& screen);

// In a child process: becomes that server, or ends with status 127 when it cannot.
[[noreturn]] void exec_xvfb(int display_fd, const std::string& screen);

// Reads that number from the pipe's read end (waiting up to 10 s) and closes it; ":N", or
// empty when the server wrote nothing.
std::string read_xvfb_display(int read_fd);

}  // namespace vgaintro::testing
