// CRC-32 digests and hex text of the machine state that the headless trace reports.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vgaintro::host {

// The CRC-32 of zlib and gzip (polynomial 0xEDB88320, initial and final xor 0xFFFFFFFF).
std::uint32_t crc32_of(std::span<const std::uint8_t> bytes);

// Eight lowercase hex digits.
std::string crc_hex(std::uint32_t crc);

// Two lowercase hex digits per byte.
std::string hex_bytes(std::span<const std::uint8_t> bytes);

}  // namespace vgaintro::host
