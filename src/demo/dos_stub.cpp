/*
 * Copies the fixed-size code area into a vector that the caller owns and may change.
 */
#include "demo/dos_stub.hpp"

#include "dos/presentation_code.hpp"

namespace vgaintro::demo {

std::vector<std::uint8_t> dos_stub() {
  const auto code = dos::presentation_code();
  return std::vector<std::uint8_t>(code.begin(), code.end());
}

}  // namespace vgaintro::demo
