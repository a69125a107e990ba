/*
 * Turns bytes and CRC values into lowercase hex text, appended to a caller's string or returned as
 * a new one. The returning functions wrap the appending ones, and a CRC is first split into four
 * bytes, so both kinds share one encoder.
 */
#include "run/machine_digest.hpp"

#include <array>
#include <cstring>

namespace vgaintro::run {

namespace {

// The two hex digits of every byte value: one lookup and one two-byte copy per byte.
constexpr std::array<std::array<char, 2>, 256> kHexPairs = [] {
  constexpr char kDigits[] = "0123456789abcdef";
  std::array<std::array<char, 2>, 256> pairs{};
  for (std::size_t b = 0; b < 256; ++b) pairs[b] = {kDigits[b >> 4], kDigits[b & 0xF]};
  return pairs;
}();

void encode_hex(char* out, std::span<const std::uint8_t> bytes) {
  for (const std::uint8_t b : bytes) {
    std::memcpy(out, kHexPairs[b].data(), 2);
    out += 2;
  }
}

}  // namespace

void append_hex_bytes(std::string& out, std::span<const std::uint8_t> bytes) {
  const std::size_t at = out.size();
  out.resize(at + 2 * bytes.size());
  // The pointer is taken after the resize, which may move the string's storage.
  encode_hex(out.data() + at, bytes);
}

void append_crc_hex(std::string& out, std::uint32_t crc) {
  // Most significant byte first, so the text reads as the number: 0x1A2B becomes 00001a2b.
  const std::array<std::uint8_t, 4> big_endian = {
      static_cast<std::uint8_t>(crc >> 24), static_cast<std::uint8_t>(crc >> 16),
      static_cast<std::uint8_t>(crc >> 8), static_cast<std::uint8_t>(crc)};
  append_hex_bytes(out, big_endian);
}

std::string crc_hex(std::uint32_t crc) {
  std::string out;
  append_crc_hex(out, crc);
  return out;
}

std::string hex_bytes(std::span<const std::uint8_t> bytes) {
  std::string out;
  append_hex_bytes(out, bytes);
  return out;
}

}  // namespace vgaintro::run
