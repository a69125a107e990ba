/*
 * Loads assembled test programs from the directory the build names and places them at the start of
 * an otherwise zero image.
 */
#include "guest_programs.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace vgaintro::testing {

std::vector<std::uint8_t> guest_program(const std::string& name) {
  std::ifstream in(std::string(VGAINTRO_X86_PROGRAMS) + "/" + name + ".bin", std::ios::binary);
  EXPECT_TRUE(in) << "no assembled program " << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

image::IntroImage image_with_program(const std::string& name) {
  image::IntroImage image;
  const auto code = guest_program(name);
  // This check records a failure but does not stop, so the copy below is still limited to the
  // image's size.
  EXPECT_LE(code.size(), image.bytes().size());
  std::copy_n(code.begin(), std::min(code.size(), image.bytes().size()), image.bytes().begin());
  return image;
}

}  // namespace vgaintro::testing
