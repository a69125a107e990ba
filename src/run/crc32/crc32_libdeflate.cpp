// CRC-32 through libdeflate, several times faster than zlib's on the 64 KiB frame buffer and the
// data block the trace digests at every retrace; same polynomial, same result.
//
// libdeflate 1.14 (Debian 12) folds 128 bits per carry-less multiply. On processors with
// VPCLMULQDQ the same folding runs on 256-bit registers, two lanes per instruction, which
// halves the time of a traced run's largest cost; libdeflate finishes the last bytes.
#include <libdeflate.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <array>
#include <cstring>

#include "run/crc32.hpp"

namespace vgaintro::run {

namespace {

#if defined(__x86_64__)
// x^n mod P for the CRC-32 polynomial P, bit-reflected and shifted left by one: the multiplier
// that moves a 64-bit half of a reflected 128-bit lane forward by n - 32 bits (the high half)
// or n + 32 bits (the low half). Fold distance D uses x^(D+32) for the low half and x^(D-32)
// for the high half.
constexpr std::uint64_t fold_constant(unsigned n) {
  std::uint64_t r = 1;
  for (unsigned i = 0; i < n; ++i) {
    r <<= 1;
    if ((r >> 32) & 1) r ^= 0x104C11DB7;
  }
  std::uint64_t reflected = 0;
  for (int bit = 0; bit < 32; ++bit) {
    if ((r >> bit) & 1) reflected |= std::uint64_t{1} << (31 - bit);
  }
  return reflected << 1;
}

// The published folding constants of CRC-32 for distances of 512 and 128 bits.
static_assert(fold_constant(512 + 32) == 0x154442bd4 && fold_constant(512 - 32) == 0x1c6e41596);
static_assert(fold_constant(128 + 32) == 0x1751997d0 && fold_constant(128 - 32) == 0x0ccaa009e);

constexpr std::size_t kBlock = 128;  // four 256-bit registers per step

#define VGAINTRO_WIDE_CRC __attribute__((target("avx2,pclmul,vpclmulqdq")))

// The two multipliers of a fold over `distance` bits, in both 128-bit lanes.
template <unsigned distance>
VGAINTRO_WIDE_CRC inline __m256i constants256() {
  constexpr auto low = static_cast<long long>(fold_constant(distance + 32));
  constexpr auto high = static_cast<long long>(fold_constant(distance - 32));
  return _mm256_set_epi64x(high, low, high, low);
}

VGAINTRO_WIDE_CRC inline __m256i load(const std::uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

VGAINTRO_WIDE_CRC inline __m256i fold256(__m256i value, __m256i constants) {
  return _mm256_xor_si256(_mm256_clmulepi64_epi128(value, constants, 0x00),
                          _mm256_clmulepi64_epi128(value, constants, 0x11));
}

VGAINTRO_WIDE_CRC inline __m128i fold128(__m128i value, __m128i constants) {
  return _mm_xor_si128(_mm_clmulepi64_si128(value, constants, 0x00),
                       _mm_clmulepi64_si128(value, constants, 0x11));
}

// The CRC of `size` >= 2 * kBlock bytes.
VGAINTRO_WIDE_CRC std::uint32_t crc32_wide(const std::uint8_t* data, std::size_t size) {
  const __m256i by1024 = constants256<1024>();
  const __m256i by256 = constants256<256>();
  const __m128i by128 = _mm_set_epi64x(static_cast<long long>(fold_constant(128 - 32)),
                                       static_cast<long long>(fold_constant(128 + 32)));

  // The initial register value (all ones) enters as an xor into the first four bytes.
  __m256i y0 = _mm256_xor_si256(load(data), _mm256_set_epi64x(0, 0, 0, 0xFFFFFFFF));
  __m256i y1 = load(data + 32);
  __m256i y2 = load(data + 64);
  __m256i y3 = load(data + 96);
  std::size_t at = kBlock;
  for (; size - at >= kBlock; at += kBlock) {
    y0 = _mm256_xor_si256(fold256(y0, by1024), load(data + at));
    y1 = _mm256_xor_si256(fold256(y1, by1024), load(data + at + 32));
    y2 = _mm256_xor_si256(fold256(y2, by1024), load(data + at + 64));
    y3 = _mm256_xor_si256(fold256(y3, by1024), load(data + at + 96));
  }
  // Four registers into one, each lane 256 bits forward onto the same lane of the next.
  y1 = _mm256_xor_si256(fold256(y0, by256), y1);
  y2 = _mm256_xor_si256(fold256(y1, by256), y2);
  y3 = _mm256_xor_si256(fold256(y2, by256), y3);
  // Two lanes into one, then the remaining whole 16-byte groups.
  __m128i x =
      _mm_xor_si128(fold128(_mm256_castsi256_si128(y3), by128), _mm256_extracti128_si256(y3, 1));
  for (; size - at >= 16; at += 16) {
    x = _mm_xor_si128(fold128(x, by128),
                      _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at)));
  }
  // The folded value leaves the CRC register where the whole prefix would: as a 16-byte
  // message with a zero register (libdeflate's ~0 start undoes its own inversion), followed
  // by the last bytes.
  std::array<std::uint8_t, 16> remainder;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(remainder.data()), x);
  const std::uint32_t folded = libdeflate_crc32(0xFFFFFFFF, remainder.data(), remainder.size());
  return libdeflate_crc32(folded, data + at, size - at);
}

#undef VGAINTRO_WIDE_CRC

bool have_wide_folding() {
  static const bool supported = __builtin_cpu_supports("avx2") &&
                                __builtin_cpu_supports("pclmul") &&
                                __builtin_cpu_supports("vpclmulqdq");
  return supported;
}
#else
// Elsewhere (a WebAssembly build, another processor) libdeflate alone.
constexpr std::size_t kBlock = 128;
bool have_wide_folding() { return false; }
std::uint32_t crc32_wide(const std::uint8_t*, std::size_t) { return 0; }
#endif

}  // namespace

std::uint32_t crc32_of(std::span<const std::uint8_t> bytes) {
  if (bytes.size() >= 2 * kBlock && have_wide_folding()) {
    return crc32_wide(bytes.data(), bytes.size());
  }
  return libdeflate_crc32(0, bytes.data(), bytes.size());
}

}  // namespace vgaintro::run
