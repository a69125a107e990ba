// Reading a file whole: through a pipe that hands the bytes over in pieces, up to an end that
// comes early, and a descriptor that cannot be read.
#include "io/read_fully.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>

namespace vgaintro::io {
namespace {

struct Pipe {
  std::array<int, 2> fds{-1, -1};
  Pipe() { EXPECT_EQ(::pipe(fds.data()), 0); }
  ~Pipe() {
    for (int fd : fds) {
      if (fd >= 0) ::close(fd);
    }
  }
  void write(const std::string& bytes) const {
    EXPECT_EQ(::write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void close_writer() {
    ::close(fds[1]);
    fds[1] = -1;
  }
};

TEST(ReadFully, GathersPiecesUntilTheBufferIsFullAndStopsThere) {
  Pipe pipe;
  pipe.write("ab");
  pipe.write("cde");
  pipe.write("XYZ");  // left in the pipe: the buffer holds five
  std::array<std::byte, 5> buffer{};
  const FullRead read = read_fully(pipe.fds[0], buffer);
  EXPECT_EQ(read.filled, 5u);
  EXPECT_EQ(read.error, 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data()), read.filled), "abcde");
}

TEST(ReadFully, SaysHowMuchCameWhenTheFileEndsEarly) {
  Pipe pipe;
  pipe.write("abc");
  pipe.close_writer();
  std::array<std::byte, 8> buffer{};
  const FullRead read = read_fully(pipe.fds[0], buffer);
  EXPECT_EQ(read.filled, 3u);
  EXPECT_EQ(read.error, 0);
}

TEST(ReadFully, GivesTheErrorOfAFailedRead) {
  Pipe pipe;
  std::array<std::byte, 4> buffer{};
  const FullRead read = read_fully(pipe.fds[1], buffer);  // the write end cannot be read
  EXPECT_EQ(read.filled, 0u);
  EXPECT_EQ(read.error, EBADF);
}

}  // namespace
}  // namespace vgaintro::io
