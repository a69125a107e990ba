/*
 * Describes in one line of text what an image's code area holds. The tests run in a fixed order
 * and the first match decides: this build's code, all zero, the older stub, a signed presentation
 * of another build, then anything else by size and checksum. The image is only read.
 */
#include "tools/code_identity.hpp"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "dos/presentation_code.hpp"
#include "image/fields.hpp"

namespace vgaintro::tools {

namespace {

// What vgaintro wrote into the code area before the presentation ran on DOS: an entry jump
// over the zero vector slot, a print of this text and a DOS exit; zero after it.
constexpr std::uint8_t kOldStub[] = {
    0xE9, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0E, 0x1F, 0xB4, 0x09,
    0xBA, 0x15, 0x00, 0xCD, 0x21, 0xB8, 0x00, 0x4C, 0xCD, 0x21,
};
constexpr std::string_view kOldStubMessage =
    "This intro needs vgaintro to play: vgaintro play FILE\r\n$";

std::string hex32(std::uint32_t v) {
  char buffer[9];
  std::snprintf(buffer, sizeof buffer, "%08x", v);
  return buffer;
}

// The code must be at least as long as stub and message together, since the first two comparisons
// do not check its end. One nonzero byte after the message is enough to reject the match.
bool is_old_stub(std::span<const std::uint8_t> code) {
  const std::size_t message_end = std::size(kOldStub) + kOldStubMessage.size();
  return std::equal(std::begin(kOldStub), std::end(kOldStub), code.begin()) &&
         std::equal(kOldStubMessage.begin(), kOldStubMessage.end(),
                    code.begin() + std::size(kOldStub)) &&
         std::all_of(code.begin() + message_end, code.end(), [](std::uint8_t b) { return b == 0; });
}

// The version after the presentation's signature text, or empty when the code has none.
std::string signed_version(std::span<const std::uint8_t> code) {
  const auto prefix = dos::kSignaturePrefix;
  const auto at = std::search(code.begin(), code.end(), prefix.begin(), prefix.end());
  if (at == code.end()) return "";
  std::string version;
  // The version ends at a space, a control or non-ASCII byte, the end of the code or 16
  // characters.
  for (auto it = at + prefix.size(); it != code.end() && version.size() < 16; ++it) {
    if (*it <= 0x20 || *it >= 0x7F) break;
    version += static_cast<char>(*it);
  }
  // A signature without a version gives "?", because the caller takes an empty string to mean no
  // signature.
  return version.empty() ? "?" : version;
}

}  // namespace

std::string code_identity(const image::IntroImage& image) {
  const auto code = fields::code_area.span(image);
  const auto ours = dos::presentation_code();
  if (std::equal(code.begin(), code.end(), ours.begin(), ours.end())) {
    return "vgaintro presentation " + std::string(dos::presentation_version()) + " (this build's)";
  }
  const auto last = std::find_if(code.rbegin(), code.rend(), [](std::uint8_t b) { return b != 0; });
  // Counts up to and including the last nonzero byte: if that is at index 20, used is 21.
  const auto used = static_cast<std::size_t>(code.rend() - last);
  if (used == 0) return "none: the code area is all zero";
  if (is_old_stub(code)) return "the stub of older vgaintro versions: it says it needs vgaintro";
  // The CRC covers the whole area, trailing zeros included, although the byte count leaves them
  // out.
  const std::string measure =
      std::to_string(used) + " bytes, CRC-32 " +
      hex32(static_cast<std::uint32_t>(crc32(0, code.data(), static_cast<uInt>(code.size()))));
  const std::string version = signed_version(code);
  if (!version.empty()) {
    return "vgaintro presentation " + version + " (not this build's: " + measure + ")";
  }
  return "other code: " + measure;
}

}  // namespace vgaintro::tools
