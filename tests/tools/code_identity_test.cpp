/*
 * Checks the sentence code_identity gives for six images: the demo, this build's presentation
 * code, the same code with one byte altered, an older stub, unrelated code and an empty code area.
 * Each image except the demo is a builder image whose code area is replaced, and the expected
 * lengths and checksums are computed here from the same bytes.
 */
#include "tools/code_identity.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "demo/demo_intro.hpp"
#include "dos/presentation_code.hpp"
#include "image/fields.hpp"
#include "image_builder.hpp"

namespace vgaintro::tools {
namespace {

// Clears the whole area first, so nothing of the builder's own code remains behind a shorter
// `bytes`; an empty span leaves it all zero. `bytes` must fit in the area.
image::IntroImage with_code(std::span<const std::uint8_t> bytes) {
  image::IntroImage image = testing::ImageBuilder().build();
  const auto code = fields::code_area.span(image);
  std::fill(code.begin(), code.end(), 0);
  std::copy(bytes.begin(), bytes.end(), code.begin());
  return image;
}

// The checksum covers the entire code area with its zero padding, not just the bytes up to the
// last non-zero one. Eight hex digits and the terminator fill the buffer of nine.
std::string crc_of_code_area(const image::IntroImage& image) {
  const auto code = fields::code_area.span(image);
  char buffer[9];
  std::snprintf(buffer, sizeof buffer, "%08lx", crc32(0, code.data(), code.size()));
  return buffer;
}

TEST(CodeIdentity, TellsThePresentationTheOldStubAndOtherCodeApart) {
  const auto ours = dos::presentation_code();
  const std::string version(dos::presentation_version());

  std::vector<std::uint8_t> changed(ours.begin(), ours.end());
  changed[0x10] ^= 0xFF;  // a routine byte: the signature stays
  std::vector<std::uint8_t> old_stub = {0xE9, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00,
                                        0x0E, 0x1F, 0xB4, 0x09, 0xBA, 0x15, 0x00,
                                        0xCD, 0x21, 0xB8, 0x00, 0x4C, 0xCD, 0x21};
  for (char c : std::string_view("This intro needs vgaintro to play: vgaintro play FILE\r\n$"))
    old_stub.push_back(static_cast<std::uint8_t>(c));
  // Has a zero inside and ends in a non-zero byte, so the expected 7 shows that the length runs to
  // the last non-zero byte, not to the first zero.
  const std::vector<std::uint8_t> other = {0xB8, 0x00, 0x4C, 0xCD, 0x21, 0x00, 0x90};

  const image::IntroImage changed_image = with_code(changed);
  const image::IntroImage other_image = with_code(other);
  struct Case {
    const char* name;
    image::IntroImage image;
    std::string expected;
  };
  const Case cases[] = {
      {"demo", demo::make_demo_intro(), "vgaintro presentation " + version + " (this build's)"},
      {"presentation", with_code(ours), "vgaintro presentation " + version + " (this build's)"},
      {"changed", changed_image,
       "vgaintro presentation " + version + " (not this build's: " +
           std::to_string(std::distance(
               ours.begin(),
               std::find_if(ours.rbegin(), ours.rend(), [](std::uint8_t b) { return b != 0; })
                   .base())) +
           " bytes, CRC-32 " + crc_of_code_area(changed_image) + ")"},
      {"old stub", with_code(old_stub),
       "the stub of older vgaintro versions: it says it needs vgaintro"},
      {"other", other_image, "other code: 7 bytes, CRC-32 " + crc_of_code_area(other_image)},
      {"zero", with_code({}), "none: the code area is all zero"},
  };
  for (const Case& c : cases) EXPECT_EQ(code_identity(c.image), c.expected) << c.name;
}

}  // namespace
}  // namespace vgaintro::tools
