// Code the engine cannot trust: random bytes in the code area, run from the entry. Every run
// ends (by the DOS exit, the host's bound, or a fault with a message) within bounded work, and
// nothing outside the emulated machine is touched.
#include <gtest/gtest.h>

#include <random>

#include "guest_machine.hpp"

namespace vgaintro::testing {
namespace {

TEST(HostileCode, RandomCodeAreasEndWithinTheirBounds) {
  int ended = 0, abandoned = 0, faults = 0;
  for (std::uint32_t seed = 1; seed <= 60; ++seed) {
    std::mt19937 random(seed);
    image::IntroImage image;
    auto bytes = image.bytes();
    for (std::size_t i = 0; i < 1911; ++i) bytes[i] = static_cast<std::uint8_t>(random());
    // HLT after the code area: code that runs off its end stops soon instead of sliding
    // through 64 KB of zeros (stores into the code's own pages are slow to emulate).
    std::fill(bytes.begin() + 1911, bytes.begin() + 0x10000, 0xF4);
    x86::EngineOptions options;
    options.instruction_budget = 20'000;
    GuestMachine m(image, options);
    m.host.stop_at = 20;
    m.host.keys = {{1, {0x01}}, {3, {0x1E, 0x9E}}};
    switch (m.run()) {
      case Outcome::ended:
        ++ended;
        break;
      case Outcome::abandoned:
        ++abandoned;
        break;
      case Outcome::fault:
        ++faults;
        EXPECT_FALSE(m.fault.empty()) << "seed " << seed;
        break;
    }
  }
  EXPECT_EQ(ended + abandoned + faults, 60);
  EXPECT_GT(faults, 0);
}

}  // namespace
}  // namespace vgaintro::testing
