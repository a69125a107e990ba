/*
 * Checks the mapping from CP437 bytes to Unicode and the UTF-8 encoder. The printable range is
 * held against iconv as an independent table, and some of the pictures in the control range
 * against literals. The iconv comparison goes through append_utf8(), so a failure there can come
 * from either function; the encoder's own test helps to tell which.
 */
#include "render/cp437.hpp"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace vgaintro::render {
namespace {

std::string utf8_of(char32_t c) {
  std::string s;
  append_utf8(s, c);
  return s;
}

// The C library's own CP437 table; below 20h and at 7Fh it gives control characters, where
// the VGA shows pictures.
TEST(Cp437, PrintableHalfAgreesWithTheCLibrarysTable) {
  iconv_t cd = iconv_open("UTF-8", "CP437");
  if (cd == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no CP437 conversion in this C library";
  for (int b = 0x20; b < 0x100; ++b) {
    if (b == 0x7F) continue;
    char in = static_cast<char>(b);
    char out[8] = {};
    char* inp = &in;
    char* outp = out;
    // iconv lowers outleft by what it writes, so sizeof out - outleft is the length of the result:
    // 8 - 5 = 3 bytes for a box-drawing character.
    std::size_t inleft = 1, outleft = sizeof out;
    ASSERT_NE(iconv(cd, &inp, &inleft, &outp, &outleft), static_cast<std::size_t>(-1)) << b;
    EXPECT_EQ(utf8_of(cp437_to_unicode(static_cast<std::uint8_t>(b))),
              std::string(out, sizeof out - outleft))
        << std::hex << b;
  }
  iconv_close(cd);
}

TEST(Cp437, ControlRangeShowsTheRomPictures) {
  const struct {
    std::uint8_t byte;
    char32_t shown;
  } cases[] = {{0x00, U' '},      {0x01, U'\u263A'}, {0x03, U'\u2665'}, {0x0A, U'\u25D9'},
               {0x0D, U'\u266A'}, {0x1B, U'\u2190'}, {0x1F, U'\u25BC'}, {0x7F, U'\u2302'}};
  for (const auto& c : cases) EXPECT_EQ(cp437_to_unicode(c.byte), c.shown) << int{c.byte};
}

TEST(Cp437, Utf8EncodesEveryLength) {
  EXPECT_EQ(utf8_of(U'A'), "A");
  EXPECT_EQ(utf8_of(U'\u00E9'), "\xC3\xA9");
  EXPECT_EQ(utf8_of(U'\u2500'), "\xE2\x94\x80");
  // Lies above U+FFFF, where UTF-8 needs four bytes.
  EXPECT_EQ(utf8_of(U'\U0001F600'), "\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace vgaintro::render
