// The headless trace, one JSON object per line: one line at each retrace wait as it begins,
// then one closing line.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "io/stream_output.hpp"
#include "pc/pc.hpp"

namespace vgaintro::run {

// {"retrace":N,"mode":M,"start":S,"line_compare":L,"fb_crc32":"..","block_crc32":"..","dac":".."}
std::string retrace_line(const pc::Pc& pc, std::uint64_t wait_index);

// {"end":true,"exit_code":..,"retraces":..,"stdout_hex":"..",...,"keys_in_buffer":K}
std::string end_line(const pc::Pc& pc, int exit_code, std::uint64_t retraces,
                     std::span<const std::uint8_t> stdout_bytes);

// {"end":false,"stopped":"max-retraces","retraces":N}
std::string stopped_line(std::uint64_t retraces);

// The trace as a stream: lines are gathered in a buffer and written in blocks of about
// kBlockBytes (a few hundred retraces), so a reader following the file sees it grow within
// milliseconds while the run makes one write call per block instead of one per line. The
// closing line flushes; so does destruction, when an error ends the run early. The first write
// error throws io::WriteError naming the file.
class TraceWriter {
 public:
  static constexpr std::size_t kBlockBytes = 256 * 1024;

  // "-" writes the trace to standard output.
  explicit TraceWriter(const std::filesystem::path& target);
  TraceWriter(const TraceWriter&) = delete;
  TraceWriter& operator=(const TraceWriter&) = delete;
  ~TraceWriter();

  void retrace(const pc::Pc& pc, std::uint64_t wait_index);
  // The closing lines; each writes out everything buffered and closes the file.
  void end(const pc::Pc& pc, int exit_code, std::uint64_t retraces,
           std::span<const std::uint8_t> stdout_bytes);
  void stopped(std::uint64_t retraces);

  [[nodiscard]] bool to_standard_output() const { return stream_.is_standard_output(); }

 private:
  void write_buffer();
  void finish();

  io::StreamingFile stream_;
  std::string buffer_;
};

}  // namespace vgaintro::run
