/*
 * Builds PSF1 and PSF2 fonts in memory and checks how the parser turns them into 256 glyphs of
 * 8x16 dots indexed by CP437 character. Each glyph is filled with a byte derived from its index,
 * so one row is enough to tell which glyph a character received. Broken fonts must raise an error
 * naming both file and fault. The file tests then load fonts from disk, plain and gzip-compressed,
 * and the last one inspects the installed default font if there is one.
 */
#include "render/psf_font.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vgaintro::render {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A PSF1 font of 256 8x16 glyphs, glyph g filled with the byte g; `table` holds the Unicode
// table's 16-bit values (FFFFh ends a glyph's entry).
Bytes psf1(std::uint8_t mode, const std::vector<std::uint16_t>& table = {}) {
  // After the two magic bytes come the mode, whose bit 1 announces a Unicode table, and the glyph
  // height, 16.
  Bytes b = {0x36, 0x04, mode, 16};
  for (int g = 0; g < 256; ++g) b.insert(b.end(), 16, static_cast<std::uint8_t>(g));
  for (std::uint16_t v : table) {
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  return b;
}

// PSF2 header fields are little-endian, so the lowest byte goes first.
void put32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Glyph g is filled with FFh - g, unlike in psf1, so a mix-up of index and content shows. The
// table flag and the table bytes are independent: a caller that sets the flag must also pass
// matching entries.
Bytes psf2(std::uint32_t count, std::uint32_t width, std::uint32_t height, bool table,
           const Bytes& table_bytes = {}) {
  Bytes b = {0x72, 0xB5, 0x4A, 0x86};
  // Each row is padded to whole bytes: a width of 9 takes 2 bytes per row, 32 for 16 rows.
  const std::uint32_t per_glyph = (width + 7) / 8 * height;
  put32(b, 0);
  // The header size: four magic bytes and seven 32-bit fields make 32.
  put32(b, 32);
  put32(b, table ? 1 : 0);
  put32(b, count);
  put32(b, per_glyph);
  put32(b, height);
  put32(b, width);
  for (std::uint32_t g = 0; g < count; ++g) {
    b.insert(b.end(), per_glyph, static_cast<std::uint8_t>(0xFF - g));
  }
  b.insert(b.end(), table_bytes.begin(), table_bytes.end());
  return b;
}

TEST(PsfFont, Psf1WithoutTableKeepsGlyphOrder) {
  const TextFont font = parse_psf(psf1(0), "f");
  for (int c : {0, 0x41, 0xC4, 0xFF}) EXPECT_EQ(font.glyphs[c][7], c) << c;
}

TEST(PsfFont, UnicodeTablePicksTheGlyphOfEachCp437Character) {
  // Glyph 5 carries U+2500 (box drawing horizontal, CP437 C4h); glyph 9 carries 'A', then a
  // sequence B + combining acute that must not count for 'B'; the other entries are empty.
  std::vector<std::uint16_t> table;
  for (int g = 0; g < 256; ++g) {
    if (g == 5) table.push_back(0x2500);
    if (g == 9) table.insert(table.end(), {0x0041, 0xFFFE, 0x0042, 0x0301});
    // Each glyph needs its terminator even when its entry is empty, because entries are matched to
    // glyphs by their order.
    table.push_back(0xFFFF);
  }
  const TextFont font = parse_psf(psf1(0x02, table), "f");
  EXPECT_EQ(font.glyphs[0xC4][0], 5);
  EXPECT_EQ(font.glyphs['A'][0], 9);
  EXPECT_EQ(font.glyphs['B'][0], 'B');  // only in a sequence: its own index
}

TEST(PsfFont, Psf2WithUtf8Table) {
  Bytes table;
  for (int g = 0; g < 256; ++g) {
    if (g == 3) table.insert(table.end(), {0xE2, 0x96, 0x88});  // U+2588 full block, CP437 DBh
    table.push_back(0xFF);
  }
  const TextFont font = parse_psf(psf2(256, 8, 16, true, table), "f");
  // Glyph 3 is filled with FFh - 3 = FCh. The space has no entry in the table and so falls back to
  // the glyph at its own index, 20h.
  EXPECT_EQ(font.glyphs[0xDB][0], 0xFF - 3);
  EXPECT_EQ(font.glyphs[0x20][15], 0xFF - 0x20);
}

TEST(PsfFont, CharactersBeyondASmallFontStayBlank) {
  const TextFont font = parse_psf(psf2(128, 8, 16, false), "f");
  // 128 glyphs cover 00h to 7Fh. The last is filled with 80h, so it cannot be mistaken for a blank
  // one.
  EXPECT_EQ(font.glyphs[0x7F][0], 0xFF - 0x7F);
  EXPECT_EQ(font.glyphs[0x80], (std::array<std::uint8_t, 16>{}));
}

struct BadFont {
  const char* name;
  Bytes bytes;
  const char* fault;
};

TEST(PsfFont, RefusesFilesThatAreNotUsableFontsNamingFileAndFault) {
  Bytes cut = psf1(0);
  // One byte less than the 4 + 256 * 16 = 4,100 needed, the smallest possible cut.
  cut.resize(cut.size() - 1);
  Bytes bad_header = psf2(256, 8, 16, false);
  // Byte 8 is the low byte of the header size, after the magic and the version.
  bad_header[8] = 8;  // header size below 32
  const std::vector<BadFont> cases = {
      {"empty", {}, "not a PSF font"},
      {"text", {'h', 'e', 'l', 'l', 'o'}, "not a PSF font"},
      {"psf1 header only", {0x36, 0x04, 0x00}, "cut short"},
      {"psf1 glyphs cut", cut, "cut short"},
      {"psf1 8x14",
       [] {
         Bytes b = {0x36, 0x04, 0, 14};
         // The data is complete for 14 rows per glyph, so the height remains the only fault.
         b.resize(4 + 256 * 14);
         return b;
       }(),
       "8x14"},
      {"psf2 header size", bad_header, "header size"},
      {"psf2 no glyphs", psf2(0, 8, 16, false), "dimensions"},
      {"psf2 9x16", psf2(256, 9, 16, false), "9x16"},
      {"psf2 glyphs cut",
       [] {
         Bytes b = psf2(256, 8, 16, false);
         // Drops exactly one glyph while the header still promises 256.
         b.resize(b.size() - 16);
         return b;
       }(),
       "cut short"},
  };
  for (const auto& c : cases) {
    try {
      parse_psf(c.bytes, "fonts/x.psf");
      ADD_FAILURE() << c.name << " was accepted";
    } catch (const FontError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("fonts/x.psf"), std::string::npos) << c.name << ": " << what;
      EXPECT_NE(what.find(c.fault), std::string::npos) << c.name << ": " << what;
    }
  }
}

class PsfFile : public ::testing::Test {
 protected:
  // The process ID keeps test processes that run at the same time out of each other's directory.
  std::filesystem::path dir_ =
      std::filesystem::temp_directory_path() / ("psf_font_test_" + std::to_string(::getpid()));
  void SetUp() override { std::filesystem::create_directories(dir_); }
  void TearDown() override { std::filesystem::remove_all(dir_); }
};

TEST_F(PsfFile, GzipCompressedAndPlainFilesLoadAlike) {
  const Bytes bytes = psf1(0);
  const auto plain = dir_ / "f.psf";
  const auto packed = dir_ / "f.psf.gz";
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // load_psf reads the file.
  std::ofstream(plain, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  gzFile gz = gzopen(packed.c_str(), "wb");
  ASSERT_NE(gz, nullptr);
  gzwrite(gz, bytes.data(), static_cast<unsigned>(bytes.size()));
  // Closing writes the rest of the compressed data and the gzip trailer; the file is incomplete
  // until then.
  gzclose(gz);
  EXPECT_EQ(load_psf(plain).glyphs, load_psf(packed).glyphs);
  // Equality alone would also hold if both loads were wrong in the same way, so one glyph is
  // checked against its known content.
  EXPECT_EQ(load_psf(packed).glyphs[0x41][0], 0x41);
}

TEST_F(PsfFile, MissingFilesAndDirectoriesAreRefused) {
  EXPECT_THROW(load_psf(dir_ / "none.psf"), FontError);
  EXPECT_THROW(load_psf(dir_), FontError);
}

TEST(DefaultFont, HasTheCp437LineDrawingAndBlockGlyphs) {
  if (!std::filesystem::exists(kDefaultFontPath)) {
    GTEST_SKIP() << kDefaultFontPath << " is missing (Debian package console-data)";
  }
  const TextFont font = load_psf(kDefaultFontPath);
  // C4h is a horizontal line across the whole cell, DBh the full block, B3h a vertical line.
  int full_rows = 0;
  for (std::uint8_t row : font.glyphs[0xC4]) {
    EXPECT_TRUE(row == 0 || row == 0xFF);
    full_rows += row == 0xFF;
  }
  // Since each row is either empty or full, this bounds the thickness of the line to one or two
  // rows.
  EXPECT_GE(full_rows, 1);
  EXPECT_LE(full_rows, 2);
  for (std::uint8_t row : font.glyphs[0xDB]) EXPECT_EQ(row, 0xFF);
  for (std::uint8_t row : font.glyphs[0xB3]) EXPECT_NE(row, 0);
  EXPECT_EQ(font.glyphs[0x20], (std::array<std::uint8_t, 16>{}));
}

}  // namespace
}  // namespace vgaintro::render
