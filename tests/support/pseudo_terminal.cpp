#include "pseudo_terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace vgaintro::testing {

namespace {

// After a child has ended, what it wrote may still be on its way through the terminal layer:
// reading stops once nothing more comes for this long.
constexpr int kSettleMilliseconds = 200;

}  // namespace

PseudoTerminal::PseudoTerminal(int columns)
    : master_(::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK)) {
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
  const char* name = ::ptsname(master_);
  if (name == nullptr) return;
  slave_ = name;
  if (columns > 0) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = 24;
    ::ioctl(master_, TIOCSWINSZ, &size);
  }
  reader_ = std::thread([this] {
    while (!stop_.load()) drain(50);
  });
}

PseudoTerminal::~PseudoTerminal() {
  stop_.store(true);
  if (reader_.joinable()) reader_.join();
  if (master_ >= 0) ::close(master_);
}

void PseudoTerminal::drain(int wait_ms) {
  pollfd p{master_, POLLIN, 0};
  if (::poll(&p, 1, wait_ms) <= 0 || (p.revents & POLLIN) == 0) {
    // With no child holding the terminal open, poll says POLLHUP at once: wait as asked.
    if ((p.revents & POLLHUP) != 0) ::usleep(static_cast<useconds_t>(wait_ms) * 1000);
    return;
  }
  char buffer[4096];
  const ssize_t n = ::read(master_, buffer, sizeof buffer);
  if (n <= 0) return;
  const std::lock_guard lock(mutex_);
  arrived_.append(buffer, static_cast<std::size_t>(n));
}

std::string PseudoTerminal::written() {
  if (master_ < 0) return {};
  // The reader thread takes what comes; this waits until it has stopped coming (a bounded
  // number of times, for a writer that never stops).
  constexpr int kMostWaits = 50;
  for (int wait = 0; wait < kMostWaits; ++wait) {
    std::size_t before = 0;
    {
      const std::lock_guard lock(mutex_);
      before = arrived_.size();
    }
    ::usleep(kSettleMilliseconds * 1000);
    const std::lock_guard lock(mutex_);
    if (arrived_.size() == before) break;
  }
  const std::lock_guard lock(mutex_);
  std::string out;
  out.swap(arrived_);
  return out;
}

}  // namespace vgaintro::testing
