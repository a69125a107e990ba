/*
 * Collects the digits byte by byte until newline, end of file or error; each byte gets its own
 * ten-second wait.
 */
#include "xvfb_display.hpp"

#include <poll.h>
#include <unistd.h>

namespace vgaintro::testing {

std::string read_xvfb_display(int read_fd) {
  std::string number;
  char c = 0;
  pollfd p{read_fd, POLLIN, 0};
  while (poll(&p, 1, 10'000) > 0 && read(read_fd, &c, 1) == 1 && c != '\n') number += c;
  close(read_fd);
  return number.empty() ? "" : ":" + number;
}

}  // namespace vgaintro::testing
