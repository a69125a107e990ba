// The code area as the build assembles it: the entry jump over the zero vector slot, the
// keyboard filter first at CS:0007 (where the native engine's filter address points), the
// signature with this build's version after the routines, and zero up to the area's end.
#include "dos/presentation_code.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "image/fields.hpp"
#include "sequence/key_filter.hpp"

namespace vgaintro::dos {
namespace {

TEST(PresentationCode, FillsTheCodeAreaAsTheLayoutFixesIt) {
  const auto code = presentation_code();
  ASSERT_EQ(code.size(), fields::code_area.size());

  // 0000: jmp near past the vector slot; 0003..0006: the slot, zero in the image.
  EXPECT_EQ(code[0], 0xE9);
  const int target = 3 + static_cast<std::int16_t>(code[1] | code[2] << 8);
  EXPECT_GT(target, 6);
  EXPECT_LT(target, static_cast<int>(code.size()));
  EXPECT_TRUE(
      std::all_of(code.begin() + 3, code.begin() + 7, [](std::uint8_t b) { return b == 0; }));

  // 0007: key_filter_isr begins with push ax; in al, 60h.
  EXPECT_EQ(sequence::kKeyFilterAddress.offset, 7);
  EXPECT_EQ(code[7], 0x50);
  EXPECT_EQ(code[8], 0xE4);
  EXPECT_EQ(code[9], 0x60);

  const std::string signature = std::string(kSignaturePrefix) + std::string(presentation_version());
  const auto at = std::search(code.begin(), code.end(), signature.begin(), signature.end());
  ASSERT_NE(at, code.end());
  EXPECT_TRUE(std::all_of(at + static_cast<long>(signature.size()), code.end(),
                          [](std::uint8_t b) { return b == 0; }));
}

}  // namespace
}  // namespace vgaintro::dos
