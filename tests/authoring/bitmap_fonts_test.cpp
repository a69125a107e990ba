// Glyph bitmaps in every pixel mode FreeType returns, and bitmap fonts (BDF, PCF) drawn dot for
// dot through `[font] bitmap`.
#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>

#include "authoring/glyph_coverage.hpp"
#include "authoring/project_builder.hpp"
#include "bitmap_font_files.hpp"
#include "image/fields.hpp"
#include "picture_files.hpp"
#include "temp_dir.hpp"

namespace vgaintro::authoring {
namespace {

// A 5 x 3 pattern: pixel (x, y) is covered when (x + y) % 3 == 0.
constexpr int kPatternWidth = 5, kPatternRows = 3;
// Tests glyph reading at two levels. For GlyphCoverage, stored_pattern() lays the same small
// pattern out by hand in a FreeType bitmap of a given mode, and the coverage read back is compared
// with covered(). For whole projects, BitmapFontProject writes the font of small_font() as BDF and
// PCF files, plain and compressed, then builds with varying [font] lines and compares the font
// sheet, the warnings or the error text. The dots in the font's specification are thus both the
// source of the files and the expected result.
bool covered(int x, int y) { return (x + y) % 3 == 0; }

// The rows of the table fill this by position and leave trailing members out, so a new member
// belongs at the end and needs a default.
struct ModeCase {
  const char* name;
  unsigned char mode;
  int bits;        // per stored pixel (LCD: per part)
  int across = 1;  // stored pixels per pixel across (LCD) and down (LCD_V)
  int down = 1;
  unsigned short grays = 256;
};

// The pattern stored in `mode`, each row padded by three spare bytes; a subpixel pixel lights
// only its middle part, a colour pixel is premultiplied with alpha as coverage.
std::vector<unsigned char> stored_pattern(const ModeCase& m, FT_Bitmap& b, bool bottom_up) {
  // FreeType counts the width of an LCD bitmap in subpixels, and the rows of an LCD_V bitmap
  // likewise: 5 pixels across are stored as 15.
  b.width = static_cast<unsigned>(kPatternWidth * m.across);
  b.rows = static_cast<unsigned>(kPatternRows * m.down);
  // Bits are rounded up to whole bytes before the padding is added: five 1-bit pixels take 1 + 3 =
  // 4 bytes, five 32-bit pixels 20 + 3 = 23. The padding makes a reader that takes the width for
  // the pitch go wrong from the second row on.
  const int pitch = (static_cast<int>(b.width) * m.bits + 7) / 8 + 3;
  std::vector<unsigned char> bytes(static_cast<std::size_t>(pitch) * b.rows, 0);
  // The largest value of one stored pixel: 1, 3, 15 or 255 for 1, 2, 4 or 8 bits. The cap at 8
  // keeps the shift within an int for the 32-bit mode, which does not use the value.
  const int full = (1 << std::min(m.bits, 8)) - 1;
  for (unsigned sy = 0; sy < b.rows; ++sy) {
    for (unsigned sx = 0; sx < b.width; ++sx) {
      // Maps a stored position back to its pixel: with three parts across, sx = 7 belongs to x = 2
      // and is the middle part, as 7 % 3 is 1.
      const int x = static_cast<int>(sx) / m.across, y = static_cast<int>(sy) / m.down;
      const bool middle = (m.across == 1 || sx % 3 == 1) && (m.down == 1 || sy % 3 == 1);
      if (!covered(x, y) || !middle) continue;
      // Stored bottom up, the picture's top row 0 goes to the last row in memory, row 2 of 3.
      const unsigned row = bottom_up ? b.rows - 1 - sy : sy;
      unsigned char* at = bytes.data() + static_cast<std::size_t>(row) * pitch;
      if (m.bits == 32) {
        // The bytes are blue, green, red, alpha. The three colours differ from each other and from
        // 255, so coverage taken from a colour byte instead of alpha would fail the comparison.
        at[4 * sx] = 40, at[4 * sx + 1] = 200, at[4 * sx + 2] = 90, at[4 * sx + 3] = 255;
      } else if (m.bits == 8) {
        // Full coverage is the highest grey level, not always 255: with 64 levels 63 is stored,
        // and it must still read back as 255.
        at[sx] = static_cast<unsigned char>(m.grays - 1);
      } else {
        const unsigned per_byte = 8u / static_cast<unsigned>(m.bits);
        // The leftmost pixel sits in the highest bits of a byte. With 2 bits, sx = 1 gives a shift
        // of 8 - 2 * 2 = 4, that is bits 5 and 4. The value is or-ed in because neighbours share
        // the byte.
        const unsigned shift = 8u - static_cast<unsigned>(m.bits) * (sx % per_byte + 1);
        at[sx / per_byte] = static_cast<unsigned char>(at[sx / per_byte] | full << shift);
      }
    }
  }
  // A negative pitch is FreeType's sign for rows stored from the bottom up; its size is still the
  // distance between two rows.
  b.pitch = bottom_up ? -pitch : pitch;
  b.num_grays = m.grays;
  b.pixel_mode = m.mode;
  // The vector owns the pixels and b.buffer is not set here, so the caller has to keep the vector
  // and point the bitmap at it.
  return bytes;
}

TEST(GlyphCoverage, EveryPixelModeReadsAsTheSameCoverage) {
  const ModeCase cases[] = {
      {"1-bit", FT_PIXEL_MODE_MONO, 1, 1, 1, 2},
      {"2-bit grey", FT_PIXEL_MODE_GRAY2, 2, 1, 1, 4},
      {"4-bit grey", FT_PIXEL_MODE_GRAY4, 4, 1, 1, 16},
      {"8-bit grey", FT_PIXEL_MODE_GRAY, 8},
      {"8-bit grey of 64 levels", FT_PIXEL_MODE_GRAY, 8, 1, 1, 64},
      {"subpixel rows", FT_PIXEL_MODE_LCD, 8, 3, 1},
      {"subpixel columns", FT_PIXEL_MODE_LCD_V, 8, 1, 3},
      {"colour", FT_PIXEL_MODE_BGRA, 32},
  };
  for (const ModeCase& m : cases) {
    for (const bool bottom_up : {false, true}) {
      FT_Bitmap b{};
      auto bytes = stored_pattern(m, b, bottom_up);
      b.buffer = bytes.data();
      const GlyphCoverage coverage(b);
      // The size must come back in whole pixels, so the 15 subpixels of an LCD row count as 5.
      ASSERT_EQ(coverage.width(), kPatternWidth) << m.name;
      ASSERT_EQ(coverage.rows(), kPatternRows) << m.name;
      for (int y = 0; y < kPatternRows; ++y) {
        for (int x = 0; x < kPatternWidth; ++x) {
          EXPECT_EQ(coverage.at(x, y), covered(x, y) ? 255 : 0)
              << m.name << (bottom_up ? " bottom row first" : "") << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST(GlyphCoverage, BitmapsThatCannotBeReadAreEmpty) {
  // 64 bytes are more than the 20 x 2 pixels described below need, so the size of the buffer is
  // not what makes a bitmap unreadable.
  std::vector<unsigned char> bytes(64, 0xFF);
  FT_Bitmap b{};
  b.buffer = bytes.data();
  b.width = 20;
  b.rows = 2;
  b.num_grays = 256;
  b.pixel_mode = FT_PIXEL_MODE_GRAY;
  b.pitch = 19;  // shorter than a row
  EXPECT_EQ(GlyphCoverage(b).width(), 0);
  // Each step repairs the previous defect before adding the next, so exactly one thing is wrong at
  // a time.
  b.pitch = 20;
  b.pixel_mode = FT_PIXEL_MODE_NONE;
  EXPECT_EQ(GlyphCoverage(b).rows(), 0);
  b.pixel_mode = FT_PIXEL_MODE_GRAY;
  b.buffer = nullptr;
  EXPECT_EQ(GlyphCoverage(b).width(), 0);
  // Larger than any cell: not unpacked, and said to be so.
  std::vector<unsigned char> tall(1025 * 2, 0xFF);
  b.buffer = tall.data();
  b.width = 2;
  b.pitch = 2;
  // One row above the limit: 1025 is refused and flagged, while 1024 below is read in full. The
  // buffer really holds 1025 rows of 2 bytes, so both sizes are backed by memory.
  b.rows = 1025;
  EXPECT_TRUE(GlyphCoverage(b).oversized());
  EXPECT_EQ(GlyphCoverage(b).rows(), 0);
  b.rows = 1024;
  EXPECT_FALSE(GlyphCoverage(b).oversized());
  EXPECT_EQ(GlyphCoverage(b).rows(), 1024);
}

// 'A' and 'b' of 5 x 7 dots, 5 above the baseline and 2 below.
testing::BitmapFontSpec small_font() {
  return {5,
          5,
          2,
          {{U'A', {".###.", "#...#", "#####", "#...#", "#...#", ".....", "....."}},
           {U'b', {"#....", "#....", "####.", "#...#", "####.", ".....", "#####"}}}};
}

// Writes the picture and all four forms of the font before each test, so a test has only to choose
// its [font] lines.
class BitmapFontProject : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::write_flat_picture(folder_ / "picture.png", 3);
    folder_.write("f.bdf", testing::bdf_font(small_font()));
    const auto pcf = testing::pcf_font(small_font());
    std::ofstream(folder_ / "f.pcf", std::ios::binary)
        .write(reinterpret_cast<const char*>(pcf.data()), static_cast<std::streamsize>(pcf.size()));
    // Bitmap fonts are mostly kept gzip-compressed.
    const std::string bdf = testing::bdf_font(small_font());
    gzip(folder_ / "f.pcf.gz", pcf.data(), pcf.size());
    gzip(folder_ / "f.bdf.gz", bdf.data(), bdf.size());
  }
  // Returns void because the ASSERT macros leave the function with a plain return. A failure ends
  // this function but not SetUp(), which goes on and is reported as failed.
  static void gzip(const std::filesystem::path& file, const void* bytes, std::size_t size) {
    gzFile packed = gzopen(file.c_str(), "wb");
    ASSERT_NE(packed, nullptr);
    ASSERT_EQ(gzwrite(packed, bytes, static_cast<unsigned>(size)), static_cast<int>(size));
    // Closing writes out what zlib still holds back, so an error may show only here.
    ASSERT_EQ(gzclose(packed), Z_OK);
  }
  void write_settings(const std::string& font_lines) {
    folder_.write("intro.toml", "[picture]\nfile = \"picture.png\"\n[font]\n" + font_lines +
                                    "colours = \"100..101\"\nbackground = 7\n");
  }
  // Returns the text of the build error, or "no error" when the build succeeds, so that a missing
  // error shows up as a readable mismatch. Exceptions of other types pass through and fail the
  // test.
  std::string error_of(const std::string& font_lines) {
    write_settings(font_lines);
    try {
      build_project(folder_.path(), {});
    } catch (const BuildError& e) {
      return e.what();
    }
    return "no error";
  }
  testing::TempDir folder_;
};

TEST_F(BitmapFontProject, BdfAndPcfFontsAreDrawnDotForDotAtTheirScale) {
  for (const char* file : {"f.bdf", "f.pcf", "f.bdf.gz", "f.pcf.gz"}) {
    write_settings("bitmap = \"" + std::string(file) + "\"\nscale = 2\ncharacters = \"Ab\"\n");
    const BuiltProject built = build_project(folder_.path(), {});
    // front() is evaluated only when the check fails, and then there is at least one warning.
    EXPECT_TRUE(built.warnings.empty()) << file << ": " << built.warnings.front();
    // 5 x 7 dots at scale 2 make 10 x 14 pixels.
    EXPECT_EQ(fields::glyph_width.get(built.image), 10) << file;
    EXPECT_EQ(fields::glyph_height.get(built.image), 14) << file;
    const auto sheet = fields::font_sheet.span(built.image);
    const auto spec = small_font();
    for (std::size_t g = 0; g < spec.glyphs.size(); ++g) {
      for (int y = 0; y < 14; ++y) {
        for (int x = 0; x < 10; ++x) {
          const bool dot =
              spec.glyphs[g]
                  .rows[static_cast<std::size_t>(y / 2)][static_cast<std::size_t>(x / 2)] == '#';
          // Glyphs lie side by side in a sheet 320 pixels wide. For glyph 1 at x = 3, y = 4 the
          // index is 4 * 320 + 10 + 3 = 1293, and the dot is row 2, column 1 of 'b', a '#', so
          // colour 100 is expected.
          EXPECT_EQ(sheet[static_cast<std::size_t>(y * 320 + 10 * static_cast<int>(g) + x)],
                    dot ? 100 : 7)
              << file << " glyph " << g << " at " << x << "," << y;
        }
      }
    }
    // Built twice, the same bytes: nothing is read from outside the glyphs' buffers.
    const BuiltProject again = build_project(folder_.path(), {});
    EXPECT_TRUE(std::ranges::equal(again.image.bytes(), built.image.bytes())) << file;
  }
}

TEST_F(BitmapFontProject, EachKindOfFontIsNamedByItsOwnKey) {
  struct Case {
    std::string font_lines;
    const char* expected;
  };
  // Columns point at the value, not the key: in 'bitmap = "..."' the opening quote is column 10,
  // in 'truetype = "..."' column 12. No x.psf is written by the fixture, so the last row also
  // shows that a wrong 'size' is reported ahead of the absent file.
  const Case cases[] = {
      {"truetype = \"f.bdf\"\n",
       "intro.toml:4:12: error: 'f.bdf' is a bitmap font, drawn at its own sizes only; give it as "
       "'bitmap = \"f.bdf\"', with 'scale' to enlarge its dots"},
      {"truetype = \"f.pcf\"\nsize = 20\n", "intro.toml:4:12: error: 'f.pcf' is a bitmap font"},
      {"bitmap = \"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf\"\n",
       "intro.toml:4:10: error: '/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf' is a "
       "scalable font; give it as 'truetype = "},
      {"bitmap = \"f.bdf\"\nsize = 9\n",
       "intro.toml:5:8: error: 'f.bdf' has no glyphs of size 9; its sizes are 7 (in pixels)"},
      {"bitmap = \"picture.png\"\n",
       "intro.toml:4:10: error: 'picture.png': not a font file FreeType can read"},
      {"bitmap = \"f.bdf\"\nscale = 5\n", "intro.toml:5:9: error: 'font.scale' is 5"},
      {"bitmap = \"f.bdf\"\ncell = [4, 14]\ncharacters = \"Ab\"\n",
       "intro.toml:5:8: error: 2 glyphs reach outside the cell of 4 x 14 pixels: 'A' and 'b'; "
       "give a larger 'cell"},
      {"truetype = \"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf\"\nscale = 2\n",
       "intro.toml:5:9: error: 'font.scale' enlarges the dots of a bitmap or console font"},
      {"psf = \"x.psf\"\nsize = 16\n",
       "intro.toml:5:8: error: a console font has one size, 8 x 16 dots"},
  };
  for (const Case& c : cases) {
    const std::string what = error_of(c.font_lines);
    // The path operator only puts the folder and a separator before the text. This works as long
    // as no expected text begins with a slash, which would replace the folder.
    const std::string expected = (folder_.path() / c.expected).string();
    // Only the start is compared, so the table may leave out the end of a long message and the
    // quoted source line.
    EXPECT_EQ(what.substr(0, expected.size()), expected) << what;
  }
}

TEST_F(BitmapFontProject, AFontWithoutAUnicodeMapIsWarnedAboutForCharactersBeyondAscii) {
  testing::BitmapFontSpec koi8 = small_font();
  koi8.unicode = false;
  // The new glyph borrows the dots of 'A', as this test looks at the warning and not at the
  // drawing.
  koi8.glyphs.push_back({0xE9, koi8.glyphs[0].rows});  // KOI8-R's 0xE9 is a Cyrillic letter
  folder_.write("koi8.bdf", testing::bdf_font(koi8));
  write_settings("bitmap = \"koi8.bdf\"\ncharacters = \"Ab\"\n");
  // With ASCII characters alone the same font builds without a warning, so the one below is due to
  // the added character and not to the font as such.
  EXPECT_TRUE(build_project(folder_.path(), {}).warnings.empty());
  write_settings("bitmap = \"koi8.bdf\"\ncharacters = \"A\u00e9\"\n");
  const BuiltProject built = build_project(folder_.path(), {});
  ASSERT_EQ(built.warnings.size(), 1u);
  EXPECT_NE(built.warnings[0].find("intro.toml:4:10: warning: 'koi8.bdf' has no Unicode map, so "
                                   "its glyphs are found by the font's own codes: '\u00e9' takes"),
            std::string::npos)
      << built.warnings[0];
}

TEST_F(BitmapFontProject, AGivenCellHoldsTheGlyphsCentred) {
  // The cell is 2 larger than the 5 x 7 glyph both ways, which leaves (7 - 5) / 2 = 1 and (9 - 7)
  // / 2 = 1 on each side.
  write_settings("bitmap = \"f.bdf\"\ncell = [7, 9]\ncharacters = \"A\"\n");
  const BuiltProject built = build_project(folder_.path(), {});
  const auto sheet = fields::font_sheet.span(built.image);
  // One dot of margin all round: the 'A' starts at (1, 1).
  EXPECT_EQ(sheet[0], 7);
  EXPECT_EQ(sheet[1 * 320 + 1], 7);
  // The top row of 'A' is ".###.": its blank first dot lands on (1, 1) and its first set dot on
  // (2, 1).
  EXPECT_EQ(sheet[1 * 320 + 2], 100);
  // Sheet row 3 is glyph row 2, "#####", whose first dot is set and so touches the margin at
  // column 1.
  EXPECT_EQ(sheet[3 * 320 + 1], 100);
}

}  // namespace
}  // namespace vgaintro::authoring
