#include "io/output_stream.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <utility>

namespace vgaintro::io {

OutputStream::OutputStream(std::filesystem::path target) : target_(std::move(target)) {
  if (target_.empty()) throw WriteError("an empty file name cannot be written; give a name");
  if (target_ == "-") {
    fd_ = STDOUT_FILENO;
    return;
  }
  // A FIFO blocks here until its reader opens it, as a shell redirection does.
  fd_ = ::open(target_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) throw WriteError(write_failure(target_.string(), errno));
  owns_fd_ = true;
}

OutputStream::~OutputStream() {
  if (owns_fd_) ::close(fd_);
}

void OutputStream::close() {
  if (!owns_fd_) return;
  owns_fd_ = false;
  const int result = ::close(std::exchange(fd_, -1));
  if (result != 0 && failure_.empty()) {
    failure_ = write_failure(target_.string(), errno);
    throw WriteError(failure_);
  }
}

std::string OutputStream::display_name() const {
  return target_ == "-" ? "standard output" : target_.string();
}

void OutputStream::write(std::string_view bytes) {
  if (!failure_.empty()) throw WriteError(failure_);
  if (fd_ < 0) throw WriteError(display_name() + " is already closed");
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EPIPE) {
        // The reader has gone (a closed pipe or FIFO): end quietly, as SIGPIPE ends other
        // command-line tools, even when whoever started us ignored it.
        std::signal(SIGPIPE, SIG_DFL);
        std::raise(SIGPIPE);
      }
      failure_ = write_failure(display_name(), errno);
      throw WriteError(failure_);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace vgaintro::io
