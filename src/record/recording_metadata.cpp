/*
 * Puts a recording's title, software and image hash into the bytes that PNG and GIF files use for
 * text. The PNG path copies a finished file and splices checksummed chunks in behind its header
 * chunk; the GIF path cuts one text into length-prefixed pieces.
 */
#include "record/recording_metadata.hpp"

#include <zlib.h>

#include <algorithm>

namespace vgaintro::record {

namespace {

constexpr std::size_t kSignatureSize = 8;
constexpr std::size_t kHeaderChunkSize = 4 + 4 + 13 + 4;  // length, type, IHDR data, CRC

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void add_chunk(std::vector<std::uint8_t>& out, const char* type, const std::string& data) {
  put_u32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t type_at = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  // A PNG CRC covers the type and the data but not the length, hence the start at type_at and the
  // 4 extra bytes.
  const uLong crc = crc32(0L, out.data() + type_at, static_cast<uInt>(4 + data.size()));
  put_u32(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

std::string RecordingMetadata::comment() const {
  std::string text = software;
  if (!image_sha256.empty()) text += (text.empty() ? "" : "; ") + ("image SHA-256 " + image_sha256);
  return text;
}

std::vector<std::uint8_t> with_png_metadata(const std::vector<std::uint8_t>& png,
                                            const RecordingMetadata& metadata) {
  // Fewer than 8 + 25 = 33 bytes cannot hold the signature and header chunk, so the input comes
  // back unchanged.
  if (metadata.empty() || png.size() < kSignatureSize + kHeaderChunkSize) return png;
  std::vector<std::uint8_t> out(png.begin(), png.begin() + kSignatureSize + kHeaderChunkSize);
  // iTXt: keyword, no compression (flag and method 0), no language, no translated keyword.
  if (!metadata.title.empty())
    add_chunk(out, "iTXt", std::string("Title\0\0\0\0\0", 10) + metadata.title);
  // The explicit length keeps the zero byte that ends the keyword; a plain C string would stop
  // before it.
  if (!metadata.software.empty())
    add_chunk(out, "tEXt", std::string("Software\0", 9) + metadata.software);
  if (!metadata.image_sha256.empty()) {
    add_chunk(out, "tEXt", std::string("Image SHA-256\0", 14) + metadata.image_sha256);
  }
  out.insert(out.end(), png.begin() + kSignatureSize + kHeaderChunkSize, png.end());
  return out;
}

std::vector<std::uint8_t> gif_comment_block(const std::string& text) {
  std::vector<std::uint8_t> out = {0x21, 0xFE};
  // A length byte holds at most 255: 300 bytes become pieces of 255 and 45, then the closing zero.
  for (std::size_t at = 0; at < text.size(); at += 255) {
    const std::size_t n = std::min<std::size_t>(255, text.size() - at);
    out.push_back(static_cast<std::uint8_t>(n));
    out.insert(out.end(), text.begin() + static_cast<std::ptrdiff_t>(at),
               text.begin() + static_cast<std::ptrdiff_t>(at + n));
  }
  out.push_back(0);
  return out;
}

}  // namespace vgaintro::record
