// The small x86 programs the tests run on the x86 engine, assembled at build time from
// tests/x86/*.asm.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/intro_image.hpp"

namespace vgaintro::testing {

// The assembled bytes of tests/x86/NAME.asm; empty (and a test failure) when missing.
std::vector<std::uint8_t> guest_program(const std::string& name);

// An image, zero but for its code area, whose code is the program.
image::IntroImage image_with_program(const std::string& name);

}  // namespace vgaintro::testing
