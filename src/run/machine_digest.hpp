// CRC-32 digests and hex text of the machine state that the headless trace reports.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "run/crc32.hpp"

namespace vgaintro::run {

// Eight lowercase hex digits.
std::string crc_hex(std::uint32_t crc);

// Two lowercase hex digits per byte.
std::string hex_bytes(std::span<const std::uint8_t> bytes);

// The same texts appended to `out`, for the trace's line buffer.
void append_crc_hex(std::string& out, std::uint32_t crc);
void append_hex_bytes(std::string& out, std::span<const std::uint8_t> bytes);

}  // namespace vgaintro::run
