/*
 * Writes bytes either through a stdio stream or straight to a file descriptor, and turns a failed
 * write into a WriteError, unless the reader has gone, which ends the process. The stream
 * functions flush after writing, so that an error surfaces in the call that met it. StreamingFile
 * does without stdio: its constructor picks or opens the descriptor, write() loops until the bytes
 * are out, and the first failure is kept to answer later calls.
 */
#include "io/stream_output.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <utility>

#include "io/input_files.hpp"

namespace vgaintro::io {

namespace {

// Ends the process quietly when the reader has gone, even when whoever started us ignored
// SIGPIPE; returns for every other error.
void end_if_reader_gone(int error_number) {
  if (error_number != EPIPE) return;
  // raise() would do nothing while SIGPIPE is ignored, so the default action comes back first.
  std::signal(SIGPIPE, SIG_DFL);
  std::raise(SIGPIPE);
}

[[noreturn]] void fail(std::string_view name, int error_number) {
  end_if_reader_gone(error_number);
  throw WriteError(write_failure(name, error_number));
}

}  // namespace

void flush_stream(std::FILE* stream, std::string_view name) {
  errno = 0;
  // ferror also finds an error left by an earlier write, when errno may still be 0; EIO then
  // serves as the reason.
  if (std::fflush(stream) != 0 || std::ferror(stream) != 0) fail(name, errno != 0 ? errno : EIO);
}

void write_stream(std::FILE* stream, std::string_view name, std::span<const std::uint8_t> bytes) {
  errno = 0;
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size()) {
    fail(name, errno != 0 ? errno : EIO);
  }
  flush_stream(stream, name);
}

void write_stream(std::FILE* stream, std::string_view name, std::string_view text) {
  write_stream(stream, name,
               std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

StreamingFile::StreamingFile(std::filesystem::path target) : target_(std::move(target)) {
  if (target_.empty()) throw WriteError("an empty file name cannot be written; give a name");
  if (target_ == "-") {
    fd_ = STDOUT_FILENO;
    return;
  }
  // Truncating an input (the image being played) would destroy it.
  if (auto refusal = output_over_input(target_)) throw WriteError(*refusal);
  // A FIFO blocks here until its reader opens it, as a shell redirection does.
  fd_ = ::open(target_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) throw WriteError(write_failure(target_.string(), errno));
  owns_fd_ = true;
}

StreamingFile::~StreamingFile() {
  if (owns_fd_) ::close(fd_);
}

void StreamingFile::close() {
  if (!owns_fd_) return;
  // Given up before the call, so that the destructor does not close the descriptor again when this
  // throws.
  owns_fd_ = false;
  const int result = ::close(std::exchange(fd_, -1));
  // After a failed write the caller already has its error, so a second one from closing is not
  // thrown.
  if (result != 0 && failure_.empty()) {
    failure_ = write_failure(target_.string(), errno);
    throw WriteError(failure_);
  }
}

std::string StreamingFile::display_name() const {
  return target_ == "-" ? "standard output" : target_.string();
}

void StreamingFile::write(std::string_view bytes) {
  if (!failure_.empty()) throw WriteError(failure_);
  // Only a file gets here after close(); standard output keeps its descriptor and can still be
  // written.
  if (fd_ < 0) throw WriteError(display_name() + " is already closed");
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      const int error_number = errno;
      if (error_number == EINTR) continue;
      end_if_reader_gone(error_number);
      failure_ = write_failure(display_name(), error_number);
      throw WriteError(failure_);
    }
    // A write may take only part: of 10 bytes with n = 4, the next turn offers the last 6.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace vgaintro::io
