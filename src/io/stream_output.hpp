// Checked writes to a stream that must stay a stream (standard output): the first failed write
// is reported, never ignored.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string_view>

namespace vgaintro::io {

// Writes all of `bytes` to `stream` and flushes it. Throws WriteError naming `name` ("standard
// output") and the reason. When the reader has gone (a closed pipe, as with `| head`), the
// process ends at once and quietly, the way SIGPIPE ends other command-line tools: nothing
// more can be said to a reader that left.
void write_stream(std::FILE* stream, std::string_view name, std::span<const std::uint8_t> bytes);
void write_stream(std::FILE* stream, std::string_view name, std::string_view text);

// Flushes `stream`; the same errors as write_stream.
void flush_stream(std::FILE* stream, std::string_view name);

}  // namespace vgaintro::io
