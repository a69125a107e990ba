/*
 * Turns the calling process into a virtual X server, and reads, from the other end of a pipe, the
 * display number that the server chose.
 */
#include "xvfb_display.hpp"

#include <poll.h>
#include <unistd.h>

namespace vgaintro::testing {

std::vector<std::string> xvfb_command(int display_fd, const std::string& screen) {
  return {"Xvfb", "-displayfd", std::to_string(display_fd), "-screen", "0", screen, "-nolisten",
          "tcp",  "-noreset"};
}

void exec_xvfb(int display_fd, const std::string& screen) {
  std::vector<std::string> args = xvfb_command(display_fd, screen);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  // Unlike exit, this runs no exit handlers and flushes no stdio buffers inherited from the test
  // process.
  _exit(127);
}

std::string read_xvfb_display(int read_fd) {
  std::string number;
  char c = 0;
  pollfd p{read_fd, POLLIN, 0};
  while (poll(&p, 1, 10'000) > 0 && read(read_fd, &c, 1) == 1 && c != '\n') number += c;
  close(read_fd);
  return number.empty() ? "" : ":" + number;
}

}  // namespace vgaintro::testing
