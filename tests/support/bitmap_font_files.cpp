/*
 * Turns one set of equally sized glyphs into either BDF text or a PCF binary. Both writers pack
 * dot rows with the same helper, so the bitmap bits agree between the formats. The PCF writer
 * fills a separate little-endian buffer per table and writes the directory last, because each
 * offset depends on the sizes of the tables before it. Rows are not checked against the cell size,
 * so the caller must pass exactly height() rows of width characters.
 */
#include "bitmap_font_files.hpp"

#include <algorithm>
#include <cstdio>

namespace vgaintro::testing {

namespace {

// The bytes of one glyph row, most significant bit first, padded to whole bytes.
std::vector<std::uint8_t> row_bytes(const std::string& row) {
  // Rounds up to whole bytes: nine dots take two, and "#.......#" becomes 80 80 in hex. Unused low
  // bits stay zero.
  std::vector<std::uint8_t> bytes((row.size() + 7) / 8, 0);
  for (std::size_t x = 0; x < row.size(); ++x) {
    if (row[x] == '#') bytes[x / 8] = static_cast<std::uint8_t>(bytes[x / 8] | 0x80 >> (x % 8));
  }
  return bytes;
}

class LittleEndian {
 public:
  void u8(unsigned v) { bytes.push_back(static_cast<std::uint8_t>(v)); }
  void u16(unsigned v) {
    u8(v & 0xFF);
    u8(v >> 8 & 0xFF);
  }
  void u32(std::uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  }
  // Twelve bytes: five signed values and a zero attribute word. The mask keeps the two's
  // complement form, so -1 is stored as FF FF.
  void metric(int lsb, int rsb, int advance, int ascent, int descent) {
    for (const int v : {lsb, rsb, advance, ascent, descent, 0})
      u16(static_cast<unsigned>(v) & 0xFFFF);
  }
  // Counts from the start of this buffer, which aligns the table in the file only because every
  // table begins at a multiple of four. Accelerators (48 bytes) and metrics (8 plus 12 per glyph)
  // have such a length without padding.
  void pad4() {
    while (bytes.size() % 4 != 0) u8(0);
  }
  std::vector<std::uint8_t> bytes;
};

}  // namespace

std::string bdf_font(const BitmapFontSpec& spec) {
  const auto line = [](std::string& out, const std::string& text) { out += text + "\n"; };
  // The last number is the bottom edge of the box relative to the baseline: ascent 12 and descent
  // 4 give height 16 and offset -4.
  const std::string bbx = std::to_string(spec.width) + " " + std::to_string(spec.height()) + " 0 " +
                          std::to_string(-spec.descent);
  std::string out;
  line(out, "STARTFONT 2.1");
  line(out, "FONT -test-fixture-medium-r-normal--" + std::to_string(spec.height()) + "-" +
                std::to_string(spec.height() * 10) + "-75-75-c-" + std::to_string(spec.width * 10) +
                "-iso10646-1");
  line(out, "SIZE " + std::to_string(spec.height()) + " 75 75");
  line(out, "FONTBOUNDINGBOX " + bbx);
  line(out, "STARTPROPERTIES 4");
  line(out, "FONT_ASCENT " + std::to_string(spec.ascent));
  line(out, "FONT_DESCENT " + std::to_string(spec.descent));
  line(out, spec.unicode ? "CHARSET_REGISTRY \"ISO10646\"" : "CHARSET_REGISTRY \"KOI8\"");
  line(out, spec.unicode ? "CHARSET_ENCODING \"1\"" : "CHARSET_ENCODING \"R\"");
  line(out, "ENDPROPERTIES");
  line(out, "CHARS " + std::to_string(spec.glyphs.size()));
  for (const BitmapFontGlyph& g : spec.glyphs) {
    line(out, "STARTCHAR U+" + std::to_string(static_cast<unsigned>(g.code)));
    line(out, "ENCODING " + std::to_string(static_cast<unsigned>(g.code)));
    line(out, "SWIDTH 500 0");
    line(out, "DWIDTH " + std::to_string(spec.width) + " 0");
    line(out, "BBX " + bbx);
    line(out, "BITMAP");
    for (const std::string& row : g.rows) {
      std::string hex;
      for (const std::uint8_t b : row_bytes(row)) {
        char two[3];
        std::snprintf(two, sizeof two, "%02X", b);
        hex += two;
      }
      line(out, hex);
    }
    line(out, "ENDCHAR");
  }
  line(out, "ENDFONT");
  return out;
}

std::vector<std::uint8_t> pcf_font(const BitmapFontSpec& spec) {
  // Tables in the order a reader seeks them, every one in the default format, little-endian
  // numbers; glyph rows padded to a byte, most significant bit first.
  constexpr std::uint32_t kProperties = 1, kAccelerators = 2, kMetrics = 4, kBitmaps = 8,
                          kEncodings = 32;
  constexpr std::uint32_t kBitsFirstMost = 8;
  std::vector<std::pair<std::uint32_t, LittleEndian>> tables;

  LittleEndian properties;
  properties.u32(0);
  // The property records below refer to these strings by byte offset: the names start at 0 and 26,
  // their values at 17 and 43, counting each terminating zero. Changing any text here shifts the
  // offsets after it.
  const std::string strings = std::string("CHARSET_REGISTRY") + '\0' + "ISO10646" + '\0' +
                              "CHARSET_ENCODING" + '\0' + "1" + '\0';
  properties.u32(2);
  for (const std::uint32_t name : {0u, 26u}) {
    properties.u32(name);
    properties.u8(1);  // a string
    properties.u32(name == 0 ? 17 : 43);
  }
  // The two nine-byte records end the table at 26 bytes so far; the string size must start on a
  // multiple of four, here 28.
  properties.pad4();
  properties.u32(static_cast<std::uint32_t>(strings.size()));
  for (const char c : strings) properties.u8(static_cast<unsigned char>(c));
  properties.pad4();
  tables.emplace_back(kProperties, properties);

  LittleEndian accelerators;
  accelerators.u32(0);
  for (const unsigned flag : {1u, 1u, 0u, 1u, 1u, 0u, 0u, 0u}) accelerators.u8(flag);
  accelerators.u32(static_cast<std::uint32_t>(spec.ascent));
  accelerators.u32(static_cast<std::uint32_t>(spec.descent));
  accelerators.u32(0);
  // Minimum and maximum bounds are identical because all glyphs share one cell.
  for (int bound = 0; bound < 2; ++bound)
    accelerators.metric(0, spec.width, spec.width, spec.ascent, spec.descent);
  tables.emplace_back(kAccelerators, accelerators);

  LittleEndian metrics;
  metrics.u32(0);
  metrics.u32(static_cast<std::uint32_t>(spec.glyphs.size()));
  for (std::size_t i = 0; i < spec.glyphs.size(); ++i)
    metrics.metric(0, spec.width, spec.width, spec.ascent, spec.descent);
  tables.emplace_back(kMetrics, metrics);

  LittleEndian bitmaps;
  bitmaps.u32(kBitsFirstMost);
  bitmaps.u32(static_cast<std::uint32_t>(spec.glyphs.size()));
  // The stride between glyphs in the bitmap data: a cell 9 wide and 16 high takes 2 * 16 = 32
  // bytes, so the offsets run 0, 32, 64. A glyph with missing or extra rows would shift all later
  // ones.
  const std::size_t glyph_bytes =
      static_cast<std::size_t>((spec.width + 7) / 8) * static_cast<std::size_t>(spec.height());
  for (std::size_t i = 0; i < spec.glyphs.size(); ++i)
    bitmaps.u32(static_cast<std::uint32_t>(i * glyph_bytes));
  // The sizes for rows padded to 1, 2, 4 and 8 bytes; only the first is stored.
  for (const int pad : {1, 2, 4, 8}) {
    // For a width of 9 the four row sizes are 2, 2, 4 and 8 bytes.
    const std::size_t row = static_cast<std::size_t>((spec.width + 8 * pad - 1) / (8 * pad) * pad);
    bitmaps.u32(static_cast<std::uint32_t>(row * static_cast<std::size_t>(spec.height()) *
                                           spec.glyphs.size()));
  }
  for (const BitmapFontGlyph& g : spec.glyphs) {
    for (const std::string& row : g.rows) {
      for (const std::uint8_t b : row_bytes(row)) bitmaps.u8(b);
    }
  }
  bitmaps.pad4();
  tables.emplace_back(kBitmaps, bitmaps);

  LittleEndian encodings;
  encodings.u32(0);
  // Starting values are reversed so that the first glyph replaces both. With no glyphs they stay
  // reversed and the index loop writes nothing.
  char32_t first = 0xFFFF, last = 0;
  for (const BitmapFontGlyph& g : spec.glyphs) {
    first = std::min(first, g.code);
    last = std::max(last, g.code);
  }
  // One row of codes below 256: first column, last column, first row, last row, default.
  for (const unsigned v : {static_cast<unsigned>(first), static_cast<unsigned>(last), 0u, 0u, 0u})
    encodings.u16(v);
  // Every code in the range needs an entry, and 0xFFFF marks one without a glyph: codes 65 and 67
  // give 0, 0xFFFF, 1. If a code occurs twice, the later glyph wins.
  for (char32_t c = first; c <= last; ++c) {
    unsigned index = 0xFFFF;
    for (std::size_t i = 0; i < spec.glyphs.size(); ++i) {
      if (spec.glyphs[i].code == c) index = static_cast<unsigned>(i);
    }
    encodings.u16(index);
  }
  encodings.pad4();
  tables.emplace_back(kEncodings, encodings);

  LittleEndian file;
  file.u32(0x70636601);  // "\1fcp"
  file.u32(static_cast<std::uint32_t>(tables.size()));
  // Table data follows the 8-byte header and a 16-byte directory entry per table, so five tables
  // start at 88.
  std::uint32_t offset = static_cast<std::uint32_t>(8 + 16 * tables.size());
  for (const auto& [type, table] : tables) {
    file.u32(type);
    // Two bytes are enough, since the formats used are 0 and 8; the directory has to repeat the
    // table's own value.
    file.u32(table.bytes[0] | table.bytes[1] << 8);  // the format the table starts with
    file.u32(static_cast<std::uint32_t>(table.bytes.size()));
    file.u32(offset);
    offset += static_cast<std::uint32_t>(table.bytes.size());
  }
  // Must keep the directory's order, or the offsets above point at the wrong tables.
  for (const auto& [type, table] : tables)
    file.bytes.insert(file.bytes.end(), table.bytes.begin(), table.bytes.end());
  return file.bytes;
}

}  // namespace vgaintro::testing
