/*
 * Both writers finish in flush_stream, so an error in bytes still held by the stdio buffer shows
 * up here. Either step passes its errno to fail, which does not return.
 */
#include "io/stream_output.hpp"

#include <cerrno>
#include <csignal>

#include "io/atomic_file.hpp"

namespace vgaintro::io {

namespace {

[[noreturn]] void fail(std::string_view name, int error_number) {
  if (error_number == EPIPE) {
    // SIGPIPE was ignored by whoever started us; end as if it had not been.
    std::signal(SIGPIPE, SIG_DFL);
    std::raise(SIGPIPE);
  }
  throw WriteError(write_failure(name, error_number));
}

}  // namespace

void flush_stream(std::FILE* stream, std::string_view name) {
  // Cleared first because ferror can report an older failure without setting errno; a leftover
  // value would name the wrong reason, while zero becomes EIO.
  errno = 0;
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

}  // namespace vgaintro::io
