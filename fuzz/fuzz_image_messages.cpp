// The image messages a playing window takes from its pipe, from untrusted bytes written in pieces
// of a size the input gives: every image taken goes down a pipe and back unchanged, and the
// reading ends with the pipe's end. Input: a piece size (two bytes), then the bytes written.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "fuzz_input.hpp"
#include "host/image_messages.hpp"

namespace {

using vgaintro::host::ImageMessageReader;

// The image back through a message of its own; aborts when it does not come back the same.
void check_round_trip(const vgaintro::image::IntroImage& image) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
  const auto message = vgaintro::host::image_message(image);
  const bool written =
      write(fds[1], message.data(), message.size()) == static_cast<ssize_t>(message.size());
  close(fds[1]);
  if (!written) {
    close(fds[0]);
    return;  // the system's pipes are too small to tell
  }
  ImageMessageReader reader(fds[0]);
  for (int i = 0; i < 8; ++i) {
    const ImageMessageReader::Received r = reader.poll();
    if (r.image) {
      if (!(*r.image == image)) std::abort();
      return;
    }
  }
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vgaintro::fuzz::FuzzInput in(data, size);
  const std::size_t piece = 1 + in.word();
  const auto bytes = in.rest();
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return 0;
  ImageMessageReader reader(fds[0]);
  const auto take = [&] {
    ImageMessageReader::Received r = reader.poll();
    if (r.image) check_round_trip(*r.image);
  };
  // Each turn writes a byte or more, or the reader empties the full pipe.
  std::size_t done = 0;
  for (std::size_t turn = 0; done < bytes.size() && turn < 4 * bytes.size() + 64; ++turn) {
    const std::size_t n = std::min(piece, bytes.size() - done);
    const ssize_t wrote = write(fds[1], bytes.data() + done, n);
    if (wrote > 0) done += static_cast<std::size_t>(wrote);
    take();
  }
  close(fds[1]);
  for (int i = 0; i < 16 && !reader.closed(); ++i) take();
  if (!reader.closed()) std::abort();  // the end of the pipe went unseen
  return 0;
}
