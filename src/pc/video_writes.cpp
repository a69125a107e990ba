/*
 * Remembers for each 320-byte line the number of the latest mark on it, and compares that with an
 * earlier moment; marking and asking both go through for_lines, so they wrap alike.
 */
#include "pc/video_writes.hpp"

#include <algorithm>
#include <atomic>

namespace vgaintro::pc {

namespace {

// The increment comes before the return, so the first number is 1.
std::uint64_t next_machine() {
  static std::atomic<std::uint64_t> machines{0};
  return ++machines;
}

}  // namespace

VideoWrites::VideoWrites(std::size_t memory_bytes)
    : memory_bytes_(memory_bytes),
      machine_(next_machine()),
      line_mark_((memory_bytes + kLineBytes - 1) / kLineBytes, 0) {}

template <typename F>
void VideoWrites::for_lines(std::size_t offset, std::size_t count, F f) const {
  if (count == 0 || memory_bytes_ == 0) return;
  count = std::min(count, memory_bytes_);
  offset %= memory_bytes_;
  const std::size_t first_part = std::min(count, memory_bytes_ - offset);
  f(offset / kLineBytes, (offset + first_part - 1) / kLineBytes);
  if (first_part < count) f(std::size_t{0}, (count - first_part - 1) / kLineBytes);
}

void VideoWrites::mark_lines(std::size_t offset, std::size_t count) {
  for_lines(offset, count, [&](std::size_t first, std::size_t last) {
    std::fill(line_mark_.begin() + static_cast<std::ptrdiff_t>(first),
              line_mark_.begin() + static_cast<std::ptrdiff_t>(last) + 1, marks_);
  });
}

bool VideoWrites::written_after(std::size_t offset, std::size_t count, std::uint64_t since) const {
  bool written = false;
  for_lines(offset, count, [&](std::size_t first, std::size_t last) {
    for (std::size_t line = first; line <= last && !written; ++line) {
      written = line_mark_[line] > since;
    }
  });
  return written;
}

}  // namespace vgaintro::pc
