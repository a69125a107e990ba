/*
 * Loops over read(), each call continuing where the last stopped, and keeps the count already
 * reached when one fails.
 */
#include "io/read_fully.hpp"

#include <unistd.h>

#include <cerrno>

namespace vgaintro::io {

FullRead read_fully(int fd, std::span<std::byte> into) {
  FullRead out;
  while (out.filled < into.size()) {
    const ssize_t n = ::read(fd, into.data() + out.filled, into.size() - out.filled);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      out.error = errno;
      break;
    }
    // End of file: error stays 0, so only `filled` shows a shortfall.
    if (n == 0) break;
    out.filled += static_cast<std::size_t>(n);
  }
  return out;
}

}  // namespace vgaintro::io
