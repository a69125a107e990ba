// CRC-32 as zlib computes it (polynomial 0xEDB88320, initial and final xor 0xFFFFFFFF): the
// digest of the headless trace. One function, so that a build can supply its own
// implementation (CMake's VGAINTRO_CRC32 picks one of src/run/crc32/).
#pragma once

#include <cstdint>
#include <span>

namespace vgaintro::run {

std::uint32_t crc32_of(std::span<const std::uint8_t> bytes);

}  // namespace vgaintro::run
