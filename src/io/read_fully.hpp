// Reading an open file into a buffer of the size fstat gave, through short reads and signals.
#pragma once

#include <cstddef>
#include <span>

namespace vgaintro::io {

struct FullRead {
  std::size_t filled = 0;  // bytes read; fewer than asked when the file ended first
  int error = 0;           // errno of a failed read, 0 when none failed
};

// Reads from `fd` until `into` is full, the file ends, or a read fails (EINTR is retried).
FullRead read_fully(int fd, std::span<std::byte> into);

}  // namespace vgaintro::io
