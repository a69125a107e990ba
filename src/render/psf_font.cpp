/*
 * Decodes a PSF console font held in memory into 256 glyphs of 8 x 16 dots in CP437 order.
 * parse_psf picks the version by the magic bytes, and the matching parser checks the sizes and
 * returns a Glyphs with a view of the bitmaps and a map from character to glyph number. parse_psf
 * then looks up each CP437 byte in that map and copies the rows out, so the result does not depend
 * on the file's bytes. Faults in the header or the glyph data end in a FontError, while bad table
 * entries are passed over.
 */
#include "render/psf_font.hpp"

#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "render/cp437.hpp"

namespace vgaintro::render {

namespace {

constexpr std::uint8_t kPsf1Magic[2] = {0x36, 0x04};
constexpr std::uint8_t kPsf1Mode512 = 0x01;
constexpr std::uint8_t kPsf1ModeHasTable = 0x02;
constexpr std::uint8_t kPsf1ModeHasSequences = 0x04;
constexpr std::uint16_t kPsf1Separator = 0xFFFF;
constexpr std::uint16_t kPsf1SequenceStart = 0xFFFE;

constexpr std::uint8_t kPsf2Magic[4] = {0x72, 0xB5, 0x4A, 0x86};
constexpr std::uint32_t kPsf2HasTable = 0x01;
constexpr std::uint8_t kPsf2Separator = 0xFF;
constexpr std::uint8_t kPsf2SequenceStart = 0xFE;
constexpr std::uint32_t kPsf2HeaderSize = 32;

// bitmaps is a view into the caller's file bytes, so a Glyphs must not outlive them. by_character
// stays empty when the font has no table.
struct Glyphs {
  std::uint32_t count = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t bytes_per_glyph = 0;
  std::span<const std::uint8_t> bitmaps;
  std::unordered_map<char32_t, std::uint32_t> by_character;
};

// Does no bounds check: the caller must know that four bytes exist at the offset. The top byte is
// widened before its shift, since shifting it as an int could reach the sign bit.
std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16) |
         static_cast<std::uint32_t>(b[at + 3]) << 24;
}

[[noreturn]] void fail(const std::string& name, const std::string& fault) {
  throw FontError("font " + name + ": " + fault);
}

// UTF-8 of a PSF2 table entry; a malformed byte ends the entry's single characters.
bool next_utf8(std::span<const std::uint8_t> t, std::size_t& at, std::size_t end, char32_t& c) {
  const std::uint8_t lead = t[at];
  int extra = 0;
  if (lead < 0x80) {
    c = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    c = lead & 0x1F;
    extra = 1;
  } else if ((lead & 0xF0) == 0xE0) {
    c = lead & 0x0F;
    extra = 2;
  } else if ((lead & 0xF8) == 0xF0) {
    c = lead & 0x07;
    extra = 3;
  } else {
    return false;
  }
  if (at + 1 + static_cast<std::size_t>(extra) > end) return false;
  for (int i = 1; i <= extra; ++i) {
    const std::uint8_t b = t[at + static_cast<std::size_t>(i)];
    if ((b & 0xC0) != 0x80) return false;
    // Each continuation byte adds six bits: E2 94 80 starts as 2, becomes 94h, then 2500h.
    c = c << 6 | (b & 0x3F);
  }
  // The position moves only on success, so after a failure the caller still stands on the lead
  // byte.
  at += 1 + static_cast<std::size_t>(extra);
  return true;
}

Glyphs parse_psf1(std::span<const std::uint8_t> file, const std::string& name) {
  if (file.size() < 4) fail(name, "PSF1 header is cut short");
  Glyphs g;
  const std::uint8_t mode = file[2];
  g.count = (mode & kPsf1Mode512) ? 512 : 256;
  g.width = 8;
  g.height = file[3];
  // Rows are 8 dots wide, so each takes one byte. With 256 glyphs of height 16 the bitmaps take
  // 4096 bytes and the file needs at least 4100.
  g.bytes_per_glyph = g.height;
  const std::size_t bitmap_bytes = std::size_t{g.count} * g.bytes_per_glyph;
  if (file.size() < 4 + bitmap_bytes) fail(name, "glyph data is cut short");
  g.bitmaps = file.subspan(4, bitmap_bytes);
  if (mode & (kPsf1ModeHasTable | kPsf1ModeHasSequences)) {
    const auto table = file.subspan(4 + bitmap_bytes);
    std::uint32_t glyph = 0;
    bool in_sequence = false;
    // Entries are 16-bit little-endian values; an odd byte at the end is ignored, as are entries
    // beyond the last glyph.
    for (std::size_t at = 0; at + 1 < table.size() && glyph < g.count; at += 2) {
      const std::uint16_t v = static_cast<std::uint16_t>(table[at] | table[at + 1] << 8);
      if (v == kPsf1Separator) {
        ++glyph;
        in_sequence = false;
      } else if (v == kPsf1SequenceStart) {
        in_sequence = true;
      } else if (!in_sequence) {
        // try_emplace keeps the first glyph listed for a character. Values after a sequence start
        // are left out up to the next separator, since they describe combinations and not single
        // characters.
        g.by_character.try_emplace(v, glyph);
      }
    }
  }
  return g;
}

Glyphs parse_psf2(std::span<const std::uint8_t> file, const std::string& name) {
  if (file.size() < kPsf2HeaderSize) fail(name, "PSF2 header is cut short");
  Glyphs g;
  const std::uint32_t header_size = le32(file, 8);
  const std::uint32_t flags = le32(file, 12);
  g.count = le32(file, 16);
  g.bytes_per_glyph = le32(file, 20);
  g.height = le32(file, 24);
  g.width = le32(file, 28);
  // The upper bound also keeps the subtraction in the glyph data check from wrapping below zero.
  if (header_size < kPsf2HeaderSize || header_size > file.size())
    fail(name, "bad PSF2 header size");
  // Rows are padded to whole bytes: 8 x 16 needs 16 bytes per glyph, 9 x 16 needs 32. The limits
  // on width, height and count are tested before the products are formed, which keeps them small.
  if (g.width == 0 || g.height == 0 || g.count == 0 || g.width > 64 || g.height > 64 ||
      g.count > 65536 || g.bytes_per_glyph != (g.width + 7) / 8 * g.height) {
    fail(name, "bad PSF2 glyph dimensions");
  }
  const std::size_t bitmap_bytes = std::size_t{g.count} * g.bytes_per_glyph;
  if (file.size() - header_size < bitmap_bytes) fail(name, "glyph data is cut short");
  g.bitmaps = file.subspan(header_size, bitmap_bytes);
  if (flags & kPsf2HasTable) {
    const auto table = file.subspan(header_size + bitmap_bytes);
    std::uint32_t glyph = 0;
    bool in_sequence = false;
    std::size_t at = 0;
    while (at < table.size() && glyph < g.count) {
      // FFh and FEh never occur in UTF-8, so both markers can be tested before decoding.
      const std::uint8_t b = table[at];
      if (b == kPsf2Separator) {
        ++glyph;
        in_sequence = false;
        ++at;
      } else if (b == kPsf2SequenceStart) {
        in_sequence = true;
        ++at;
      } else {
        char32_t c = 0;
        if (!next_utf8(table, at, table.size(), c)) {
          // Skips just one byte and stays on the same glyph. If a character is cut off by a
          // separator, that separator is still seen and the glyph count stays in step.
          ++at;
          continue;
        }
        if (!in_sequence) g.by_character.try_emplace(c, glyph);
      }
    }
  }
  return g;
}

}  // namespace

TextFont parse_psf(std::span<const std::uint8_t> file, const std::string& name) {
  Glyphs g;
  if (file.size() >= 2 && std::memcmp(file.data(), kPsf1Magic, 2) == 0) {
    g = parse_psf1(file, name);
  } else if (file.size() >= 4 && std::memcmp(file.data(), kPsf2Magic, 4) == 0) {
    g = parse_psf2(file, name);
  } else {
    fail(name, "not a PSF font");
  }
  // The text screen's cells are 9 x 16 dots of which the font gives 8 x 16; other sizes
  // would need another character height or width than mode 03h has.
  if (g.width != kGlyphWidth || g.height != kGlyphHeight) {
    fail(name, "glyphs are " + std::to_string(g.width) + "x" + std::to_string(g.height) +
                   ", the text screen needs 8x16");
  }
  TextFont font;
  for (int c = 0; c < 256; ++c) {
    std::uint32_t glyph = static_cast<std::uint32_t>(c);
    // Byte 0 takes glyph 0 without a table lookup.
    if (c != 0) {
      const auto it = g.by_character.find(cp437_to_unicode(static_cast<std::uint8_t>(c)));
      if (it != g.by_character.end()) glyph = it->second;
    }
    // Possible in a PSF2 font with fewer than 256 glyphs: with 128 glyphs and no table, byte 200
    // keeps its zeroed rows.
    if (glyph >= g.count) continue;  // stays blank
    // The size check above implies 16 bytes per glyph here, so glyph 5 starts at byte 80 and the
    // 16 rows lie inside the bitmaps.
    const auto rows = g.bitmaps.subspan(std::size_t{glyph} * g.bytes_per_glyph, kGlyphHeight);
    std::memcpy(font.glyphs[static_cast<std::size_t>(c)].data(), rows.data(), kGlyphHeight);
  }
  return font;
}

}  // namespace vgaintro::render
