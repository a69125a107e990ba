// CRC-32 through libdeflate, whose folding implementation is several times faster than zlib's
// on the 64 KiB frame buffer the trace digests at every retrace; same polynomial, same result.
#include <libdeflate.h>

#include "host/crc32.hpp"

namespace vgaintro::host {

std::uint32_t crc32_of(std::span<const std::uint8_t> bytes) {
  return libdeflate_crc32(0, bytes.data(), bytes.size());
}

}  // namespace vgaintro::host
