#include "app/watch_channel.hpp"

#include <unistd.h>

#include <cstdio>
#include <utility>

namespace vgaintro::app {

std::optional<image::IntroImage> WatcherImageFeed::take() {
  host::ImageMessageReader::Received received = reader_.poll();
  if (!received.fault.empty()) {
    std::fprintf(stderr, "vgaintro: %s; it is dropped and the intro plays on\n",
                 received.fault.c_str());
    answer(std::string(kRefusedLine));
  }
  return std::move(received.image);
}

void WatcherImageFeed::taken_up(std::uint64_t retrace) {
  answer(std::string(kSwappedWord) + std::to_string(retrace) + "\n");
}

void WatcherImageFeed::answer(const std::string& line) const {
  if (report_fd_ < 0) return;
  // One short write to a pipe; a watcher that has gone away is no fault of the window's.
  [[maybe_unused]] const ssize_t n = ::write(report_fd_, line.data(), line.size());
}

}  // namespace vgaintro::app
