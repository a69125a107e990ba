/*
 * Hashes the image's bytes in one pass with Nettle and writes each digest byte as two hex digits,
 * high half first, so 0x3A becomes "3a" and leading zeros are kept.
 */
#include "collection/image_digest.hpp"

#include <nettle/sha2.h>

#include <array>

namespace vgaintro::collection {

std::string image_sha256(const image::IntroImage& image) {
  sha256_ctx context;
  sha256_init(&context);
  sha256_update(&context, image.bytes().size(), image.bytes().data());
  std::array<std::uint8_t, SHA256_DIGEST_SIZE> digest{};
  sha256_digest(&context, digest.size(), digest.data());
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (const std::uint8_t b : digest) {
    text += kHex[b >> 4];
    text += kHex[b & 15];
  }
  return text;
}

}  // namespace vgaintro::collection
