/*
 * Turns the bytes of a BMP picture into palette indices (up to 8 bits a pixel) or RGBA, top row
 * first. decode_bmp() goes from the headers to the channel masks or the palette, then checks that
 * the rows of pixels lie inside the file and unpacks them. The helpers that read numbers do no
 * bounds checks, so each size check has to stay ahead of the reads it covers. A fault found on the
 * way leaves through fail() as a PictureInputError, so no half-filled picture is returned.
 */
#include "authoring/bmp_input.hpp"

#include <array>
#include <bit>
#include <string>

namespace vgaintro::authoring {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;  // OS/2 1.x: 16-bit sizes, 3-byte palette entries
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kUncompressed = 0;
constexpr std::uint32_t kBitFields = 3;
constexpr std::uint32_t kAlphaBitFields = 6;

// Little-endian: the bytes 28 00 (hex) give 40. The caller must have checked that the bytes exist.
std::uint32_t u16_at(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8);
}
std::uint32_t u32_at(std::span<const std::uint8_t> b, std::size_t at) {
  return u16_at(b, at) | u16_at(b, at + 2) << 16;
}

// A channel of a bit-field pixel as 8 bits: the masked bits scaled to 0..255.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint32_t top = 0;  // mask >> shift

  // countr_zero(0) is 32, and shifting a 32-bit value by 32 is undefined, hence the test for an
  // empty mask. The mask 0x7C00 gives shift 10 and top 31.
  static Channel of(std::uint32_t mask) {
    Channel c;
    c.mask = mask;
    c.shift = mask == 0 ? 0 : std::countr_zero(mask);
    c.top = mask >> c.shift;
    return c;
  }
  [[nodiscard]] std::uint8_t value(std::uint32_t pixel, std::uint8_t absent) const {
    // A channel without a mask has top 0, so this return also keeps the division below from
    // dividing by zero.
    if (mask == 0) return absent;
    // With five bits, 31 becomes 255 and 16 becomes 16 * 255 / 31 = 131. The product is 64 bits
    // wide because a mask may cover up to 32 bits.
    return static_cast<std::uint8_t>(std::uint64_t{(pixel & mask) >> shift} * 255u / top);
  }
};

[[noreturn]] void fail(const std::string& why) { throw PictureInputError(why); }

}  // namespace

bool looks_like_bmp(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

DecodedPicture decode_bmp(std::span<const std::uint8_t> bytes, const PictureBounds& bounds) {
  if (!looks_like_bmp(bytes)) fail("not a BMP file");
  // The first 18 bytes hold the pixel offset and the size of the second header, the two numbers
  // read next.
  if (bytes.size() < kFileHeaderSize + 4) fail("the file ends inside its header");
  const std::uint32_t pixel_offset = u32_at(bytes, 10);
  const std::uint32_t header_size = u32_at(bytes, kFileHeaderSize);
  if (header_size != kCoreHeaderSize && header_size < kInfoHeaderSize) {
    fail("its header of " + std::to_string(header_size) + " bytes is of no known kind");
  }
  // From here on the fields of either kind of header can be read without further checks.
  if (bytes.size() < kFileHeaderSize + header_size) fail("the file ends inside its header");
  const std::size_t h = kFileHeaderSize;
  long long width = 0, height = 0;
  std::uint32_t bits = 0, compression = kUncompressed, palette_size = 0;
  if (header_size == kCoreHeaderSize) {
    // This short header has no compression or palette size field, so both keep their 0:
    // uncompressed, with a full palette.
    width = u16_at(bytes, h + 4);
    height = u16_at(bytes, h + 6);
    bits = u16_at(bytes, h + 10);
  } else {
    width = static_cast<std::int32_t>(u32_at(bytes, h + 4));
    height = static_cast<std::int32_t>(u32_at(bytes, h + 8));
    bits = u16_at(bytes, h + 14);
    compression = u32_at(bytes, h + 16);
    palette_size = u32_at(bytes, h + 32);
  }
  // A negative height is stored top row first, a positive one bottom row first.
  const bool top_down = height < 0;
  // The height is a long long, so even the lowest 32-bit value, -2147483648, can be negated.
  if (top_down) height = -height;
  // Has to come before the casts to int, the allocations and the division by row_bytes below,
  // which all count on sizes within bounds.
  check_picture_bounds(width, height, bounds);
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
    fail(std::to_string(bits) + " bits a pixel is not a BMP pixel format vgaintro reads");
  }
  const bool fields = compression == kBitFields || compression == kAlphaBitFields;
  if (compression != kUncompressed && !(fields && (bits == 16 || bits == 32))) {
    fail("the file is compressed (method " + std::to_string(compression) +
         "); save it as an uncompressed BMP, or as a PNG");
  }

  DecodedPicture out;
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  out.indexed = bits <= 8;
  // Red, green, blue, alpha. The first three masks fit a 24-bit pixel as it is put together below,
  // and 32 bits without bit fields. The empty alpha mask makes each pixel opaque.
  std::array<Channel, 4> channels = {Channel::of(0xFF0000), Channel::of(0xFF00), Channel::of(0xFF),
                                     Channel::of(0)};
  // Without bit fields, 16 bits hold five bits for each colour and the top bit is ignored.
  if (bits == 16) {
    channels = {Channel::of(0x7C00), Channel::of(0x3E0), Channel::of(0x1F), Channel::of(0)};
  }
  if (fields) {
    // The masks follow a 40-byte header, or are part of a longer one at the same place.
    const std::size_t at = h + kInfoHeaderSize;
    const std::size_t count = compression == kAlphaBitFields ? 4 : 3;
    if (bytes.size() < at + 4 * count) fail("the file ends inside its bit fields");
    for (std::size_t c = 0; c < count; ++c) channels[c] = Channel::of(u32_at(bytes, at + 4 * c));
    // A header of 56 bytes or more has room for a fourth mask right after the three colour masks,
    // at 40 + 12 = 52.
    if (compression != kAlphaBitFields && header_size >= 56) {
      channels[3] = Channel::of(u32_at(bytes, h + 52));
    }
  }
  if (out.indexed) {
    const std::size_t entry = header_size == kCoreHeaderSize ? 3 : 4;
    const std::size_t most = std::size_t{1} << bits;
    // A size of 0 means a full palette. A larger one than the pixels can address is cut down: 300
    // entries at 8 bits count as 256.
    std::size_t count = palette_size == 0 ? most : std::min<std::size_t>(palette_size, most);
    std::size_t at = h + header_size;
    if (bytes.size() < at + count * entry) fail("the file ends inside its palette");
    for (std::size_t i = 0; i < count; ++i, at += entry) {
      // Entries are stored blue, green, red; a fourth byte, where there is one, is skipped.
      out.palette.push_back({bytes[at + 2], bytes[at + 1], bytes[at]});
    }
  }

  // Rows are padded to a multiple of 4 bytes: 10 pixels of 24 bits are 240 bits, and (240 + 31) /
  // 32 * 4 gives 32 bytes for 30 of data.
  const std::size_t row_bytes = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
  // The offset is compared first because the unsigned subtraction would wrap past the end of the
  // file. Dividing by the row size avoids a product that could overflow.
  if (pixel_offset > bytes.size() ||
      (bytes.size() - pixel_offset) / row_bytes < static_cast<std::size_t>(height)) {
    fail("the file ends before its last row of pixels");
  }
  const std::size_t w = static_cast<std::size_t>(width);
  if (out.indexed) {
    out.indices.resize(w * static_cast<std::size_t>(height));
  } else {
    out.rgba.resize(w * static_cast<std::size_t>(height) * 4);
  }
  for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
    const std::size_t stored_row = top_down ? y : static_cast<std::size_t>(height) - 1 - y;
    const auto row = bytes.subspan(pixel_offset + stored_row * row_bytes, row_bytes);
    for (std::size_t x = 0; x < w; ++x) {
      if (out.indexed) {
        const std::size_t bit = x * bits;
        const unsigned byte = row[bit / 8];
        // The leftmost pixel sits in the highest bits of its byte: at 4 bits, x = 0 shifts by 4
        // and x = 1 by 0.
        const unsigned shift = 8 - bits - bit % 8;
        out.indices[y * w + x] = static_cast<std::uint8_t>(byte >> shift & ((1u << bits) - 1));
        continue;
      }
      std::uint32_t pixel = 0;
      const std::size_t at = x * (bits / 8);
      if (bits == 16) pixel = u16_at(row, at);
      if (bits == 24)
        pixel = row[at] | row[at + 1] << 8 | static_cast<std::uint32_t>(row[at + 2]) << 16;
      if (bits == 32) pixel = u32_at(row, at);
      std::uint8_t* rgba = out.rgba.data() + (y * w + x) * 4;
      for (std::size_t c = 0; c < 3; ++c) rgba[c] = channels[c].value(pixel, 0);
      // Alpha only where the file's header says which bits hold it.
      rgba[3] = channels[3].value(pixel, 255);
    }
  }
  return out;
}

}  // namespace vgaintro::authoring
