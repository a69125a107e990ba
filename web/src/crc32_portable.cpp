// The trace's CRC-32 in the WebAssembly build: libdeflate's portable code (compiled from its
// source here), without the x86 folding of the native build's implementation.
#include <libdeflate.h>

#include "host/crc32.hpp"

namespace vgaintro::host {

std::uint32_t crc32_of(std::span<const std::uint8_t> bytes) {
  return libdeflate_crc32(0, bytes.data(), bytes.size());
}

}  // namespace vgaintro::host
