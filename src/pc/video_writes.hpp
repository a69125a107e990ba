// Which lines of video memory have been written since a given moment, a line being 320 bytes (a
// row of mode 13h): a display that takes a picture at every retrace looks again only at the
// lines that may have changed, instead of comparing all of memory. Every path that writes video
// memory marks what it writes; one that hands out a writable view marks all the view covers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vgaintro::pc {

class VideoWrites {
 public:
  static constexpr std::size_t kLineBytes = 320;

  explicit VideoWrites(std::size_t memory_bytes);

  // Tells one machine's record from another's (a display may outlive the machine it watched);
  // never 0.
  [[nodiscard]] std::uint64_t machine() const { return machine_; }
  // A moment to compare with later: the number of marks so far.
  [[nodiscard]] std::uint64_t now() const { return marks_; }

  // Bytes [offset, offset + count) written; past the end of memory they go on at its start.
  // Inline for the few bytes of one store (the x86 engine's, write8's).
  void mark(std::size_t offset, std::size_t count) {
    ++marks_;
    if (count - 1 < kLineBytes && offset + count <= memory_bytes_) {  // on one or two lines
      line_mark_[offset / kLineBytes] = marks_;
      line_mark_[(offset + count - 1) / kLineBytes] = marks_;
      return;
    }
    mark_lines(offset, count);
  }
  void mark_all() { mark(0, memory_bytes_); }

  // True when a byte of [offset, offset + count) (wrapping as mark does) may have been written
  // after the moment `since`.
  [[nodiscard]] bool written_after(std::size_t offset, std::size_t count,
                                   std::uint64_t since) const;
  // The same for line `line` (bytes from line * kLineBytes on), which must lie in memory.
  [[nodiscard]] bool line_written_after(std::size_t line, std::uint64_t since) const {
    return line_mark_[line] > since;
  }

 private:
  // Calls f(first_line, last_line) for the one or two ranges of lines the bytes cover.
  template <typename F>
  void for_lines(std::size_t offset, std::size_t count, F f) const;

  void mark_lines(std::size_t offset, std::size_t count);  // the rest of mark()

  std::size_t memory_bytes_;
  std::uint64_t machine_;
  std::uint64_t marks_ = 0;
  std::vector<std::uint64_t> line_mark_;  // per line, the mark that last covered it (0: none)
};

}  // namespace vgaintro::pc
