// Output written as it is produced, to standard output or to a file that users read while it
// grows (the headless trace). The first failed write is reported, never ignored. When the reader
// has gone (a closed pipe or FIFO, as with `| head`), the process ends at once and quietly, the
// way SIGPIPE ends other command-line tools: nothing more can be said to a reader that left.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "io/atomic_file.hpp"  // WriteError

namespace vgaintro::io {

// Writes all of `bytes` to `stream` and flushes it. Throws WriteError naming `name` ("standard
// output") and the reason.
void write_stream(std::FILE* stream, std::string_view name, std::span<const std::uint8_t> bytes);
void write_stream(std::FILE* stream, std::string_view name, std::string_view text);

// Flushes `stream`; the same errors as write_stream.
void flush_stream(std::FILE* stream, std::string_view name);

// A file written in place as it is produced: unlike AtomicFile, readers see it grow. "-" is
// standard output. The first write error is final: it throws, and every later write throws the
// same message.
class StreamingFile {
 public:
  // Creates or truncates `target`; throws WriteError naming it when it cannot.
  explicit StreamingFile(std::filesystem::path target);
  StreamingFile(const StreamingFile&) = delete;
  StreamingFile& operator=(const StreamingFile&) = delete;
  ~StreamingFile();

  // Writes all of `bytes` (retrying short writes and interrupted calls); throws WriteError.
  void write(std::string_view bytes);

  // Closes a file (not standard output); a delayed write error still counts. Throws WriteError.
  void close();

  [[nodiscard]] bool is_standard_output() const { return target_ == "-"; }
  // The name to use in messages: the target as the user gave it, or "standard output".
  [[nodiscard]] std::string display_name() const;

 private:
  std::filesystem::path target_;
  int fd_ = -1;
  bool owns_fd_ = false;
  std::string failure_;  // the first write error's message
};

}  // namespace vgaintro::io
