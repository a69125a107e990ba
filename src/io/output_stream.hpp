// A stream written as it is produced, for output that users read while it grows (the headless
// trace): unlike AtomicFile it writes the target in place. "-" is standard output. The first
// write error is final: it throws, and every later write throws the same message.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "io/atomic_file.hpp"

namespace vgaintro::io {

class OutputStream {
 public:
  // Creates or truncates `target`; throws WriteError naming it when it cannot.
  explicit OutputStream(std::filesystem::path target);
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;
  ~OutputStream();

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
