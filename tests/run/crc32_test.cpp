// The trace's CRC-32 is zlib's, for every length and alignment: short inputs, the lengths
// around the wide folding's block sizes, and the two spans the trace digests.
#include "run/crc32.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <vector>

namespace vgaintro::run {
namespace {

TEST(Crc32, IsZlibsCrcForEveryLengthAndAlignment) {
  std::mt19937 random(14);
  std::vector<std::uint8_t> bytes(65536 + 64);
  for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
  std::vector<std::size_t> lengths;
  for (std::size_t n = 0; n <= 600; ++n) lengths.push_back(n);
  for (std::size_t n : {1023u, 1024u, 1025u, 4111u, 59936u, 65535u, 65536u}) lengths.push_back(n);
  for (const std::size_t offset : {0u, 1u, 5u, 16u, 31u}) {
    for (const std::size_t n : lengths) {
      const std::span<const std::uint8_t> span(bytes.data() + offset, n);
      ASSERT_EQ(crc32_of(span), crc32(0, span.data(), static_cast<uInt>(n)))
          << "length " << n << " at offset " << offset;
    }
  }
}

TEST(Crc32, KnownValues) {
  const std::string check = "123456789";
  EXPECT_EQ(crc32_of({reinterpret_cast<const std::uint8_t*>(check.data()), check.size()}),
            0xCBF43926u);
  const std::vector<std::uint8_t> zeros(65536, 0);
  EXPECT_EQ(crc32_of(zeros), 0xD7978EEBu);
  EXPECT_EQ(crc32_of({}), 0u);
}

}  // namespace
}  // namespace vgaintro::run
