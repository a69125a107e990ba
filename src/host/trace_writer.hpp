// The headless trace, one JSON object per line: one line at each retrace wait as it begins,
// then one closing line.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>

#include "pc/pc.hpp"

namespace vgaintro::host {

// {"retrace":N,"mode":M,"start":S,"line_compare":L,"fb_crc32":"..","block_crc32":"..","dac":".."}
std::string retrace_line(const pc::Pc& pc, std::uint64_t wait_index);

// {"end":true,"exit_code":..,"retraces":..,"stdout_hex":"..",...,"keys_in_buffer":K}
std::string end_line(const pc::Pc& pc, int exit_code, std::uint64_t retraces,
                     std::span<const std::uint8_t> stdout_bytes);

// {"end":false,"stopped":"max-retraces","retraces":N}
std::string stopped_line(std::uint64_t retraces);

}  // namespace vgaintro::host
