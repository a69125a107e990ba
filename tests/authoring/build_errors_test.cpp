// Every kind of build error names its file, line and column, as a compiler does.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "authoring/project_builder.hpp"
#include "image/fields.hpp"
#include "picture_files.hpp"
#include "render/png_writer.hpp"

namespace vgaintro::authoring {
namespace {

// Builds small projects in a temporary folder and checks what build_project() throws or returns.
// error_cases() is a table of faulty inputs with the start of the expected message; one test
// writes each row as intro.toml, and message.txt where given, and compares the BuildError it
// catches. The other tests write their own settings in the same folder: one looks at the caret
// below the quoted line, the rest build successfully and check image fields, warnings or merely
// that nothing is thrown. The fixture class supplies the folder and a picture for all of them.
struct ErrorCase {
  // The first character decides the placing: '[' marks a section, which goes after the picture
  // lines, and anything else counts as a top-level key and goes before them.
  const char* settings;  // intro.toml; the picture line is added first
  // Null and "" differ: null leaves the folder without a message.txt, "" writes an empty one. The
  // row for 'end_screen.colour' with a .txt file uses the latter, as its file has to exist.
  const char* message;   // message.txt, when not null
  const char* expected;  // the start of the diagnostic, after the folder
};

// Line 1 and 2 of every intro.toml below: "[picture]" and "file = ...". Settings of the top
// level therefore come first, before those lines.
const std::vector<ErrorCase>& error_cases() {
  // An order whose every code but the first names a tile: row 10 is past the screen.
  static const std::string bad_reveal = [] {
    // 160 is 0xA0, row 10 and column 0, while the last valid tile is 0x9F. It takes the place of
    // tile 0 as the first entry.
    std::string text = "[tiles]\nreveal = [160";
    // Adds the codes 1 to 159, so the list has the full 160 entries and is refused for the bad
    // code and not for its length. A line break follows every sixteenth entry.
    for (int i = 1; i < 160; ++i) text += (i % 16 == 0 ? ",\n" : ", ") + std::to_string(i);
    return text + "]\n";
  }();
  // Static, like bad_reveal, whose c_str() one row keeps as a pointer; both live until the program
  // ends. Columns count bytes from 1: in "café €" the é takes two bytes, so the euro sign, the
  // sixth character, is at column 7. An error about a whole pass is placed just after the last
  // byte: "{FASTER}{SLOWER}" has 16 bytes and is reported at 17.
  static const std::vector<ErrorCase> cases = {
      {"entry = \"slide\"\n", nullptr,
       "intro.toml:1:9: error: 'slide' is not an effect for 'entry'; write show, fade-in, tiles, "
       "rise"},
      {"entry = \n", nullptr, "intro.toml:1:9: error: "},
      {"entri = \"show\"\n", nullptr, "intro.toml:1:1: error: unknown key 'entri'"},
      {"rise_step = 3\n", nullptr,
       "intro.toml:1:13: error: rise_step 3 is not a positive divisor of 400"},
      {"drop_step = 70000\n", nullptr,
       "intro.toml:1:13: error: 'drop_step' is 70000; write a number from -32768 to 32767"},
      {"id_text = \"0123456789012345678901234567890123\"\n", nullptr,
       "intro.toml:1:11: error: 'id_text' is 34 bytes; it holds 32 at most"},
      {"id_text = \"5 \u20ac\"\n", nullptr,
       "intro.toml:1:11: error: 'id_text' holds U+20AC, which code page 437 has no character "
       "for; leave it out"},
      // 33 characters, 35 bytes of UTF-8: counted as the bytes of code page 437.
      {"id_text = \"\u00e9\u00e90123456789012345678901234567890\"\n", nullptr,
       "intro.toml:1:11: error: 'id_text' is 33 bytes; it holds 32 at most"},
      {"[message]\nfile = \"message.txt\"\n", "HELLO {FASTEST} WORLD",
       "message.txt:1:8: error: unknown command 'FASTEST'"},
      {"[message]\nfile = \"message.txt\"\n", "AB\n{CYCLE 1..2 delay}",
       "message.txt:2:1: error: incomplete command: write {CYCLE 32..48 delay 2}"},
      {"[message]\nfile = \"message.txt\"\n", "A{COPY 1..x to 5}",
       "message.txt:1:11: error: expected the end colour, a number 0..255, not 'x'"},
      {"[message]\nfile = \"message.txt\"\n", "A } B", "message.txt:1:3: error: a lone '}'"},
      {"[message]\nfile = \"message.txt\"\n", "A {FASTER B",
       "message.txt:1:3: error: a '{' without its '}'"},
      {"[message]\nfile = \"message.txt\"\n", "{231}",
       "message.txt:1:2: error: 231 is a command code"},
      {"[message]\nfile = \"message.txt\"\n", "HI{SLOWER}{SLOWER}{FASTER}{FASTER}",
       "message.txt:1:11: error: {SLOWER} takes scroll_speed to -1, below 0"},
      {"[message]\nfile = \"message.txt\"\n", "{FASTER}{SLOWER}",
       "message.txt:1:17: error: a pass through the message draws no glyph"},
      {"[message]\nfile = \"message.txt\"\n", "A{CYCLE 1..5 delay 0}B",
       "message.txt:1:23: error: each pass through the message leaves 1 colour cycles more active"},
      {"[message]\nfile = \"message.txt\"\n", "A{DROP}",
       "message.txt:1:2: error: {DROP} finds no active cycle to end"},
      {"[message]\nfile = \"message.txt\"\n", "A{COPY 10..20 to 250}",
       "message.txt:1:2: error: the palette copy runs past colour 255"},
      {"[message]\nfile = \"message.txt\"\n", "caf\xC3\xA9 \xE2\x82\xAC",
       "message.txt:1:7: error: the font has no glyph code for this character"},
      {"[message]\nfile = \"absent.txt\"\n", nullptr,
       "intro.toml:5:8: error: 'absent.txt' is not a file"},
      {"[path]\npoints = [[0, 0], [320, 5]]\n", nullptr,
       "intro.toml:5:10: error: path point 1 at (320, 5) is off the screen"},
      {"[path]\nshape = \"polyline\"\ncontrol = [[0, 10], [319, 10], [0, 11], [319, 11], [0, "
       "12]]\n",
       nullptr,
       "intro.toml:5:9: error: the strip does not fit scroll_buffer: (path_width 1277 + "
       "glyph_width 32) x glyph_height 31 = 40579 bytes"},
      // Numbers are whole and in range where a key says so; nothing wraps.
      {"[path]\npoints = [[4294967301, 100]]\n", nullptr,
       "intro.toml:5:11: error: each point of 'path.points' must be two whole numbers [x, y], x "
       "from -32768 to 32767"},
      {"[path]\npoints = [[1e300, -1e300]]\n", nullptr,
       "intro.toml:5:11: error: each point of 'path.points' must be two whole numbers"},
      {"[font]\nsheet = \"picture.png\"\ncell = [1e300, 28]\ncharacters = \"A\"\n", nullptr,
       "intro.toml:6:8: error: 'font.cell' must be two whole numbers [x, y], x from 1 to 320 and y "
       "from 1 to 200"},
      {"[font]\nsheet = \"picture.png\"\ncell = [8, 8]\norigin = [-1e300, 0]\ncharacters = "
       "\"A\"\n",
       nullptr, "intro.toml:7:10: error: 'font.origin' must be two whole numbers [x, y], x from 0"},
      {"[path]\nshape = \"sine\"\nfrom = [0, 100]\nto = [300, 100]\namplitude = 1e300\n", nullptr,
       "intro.toml:8:13: error: 'path.amplitude' must be a number from -32767 to 32767"},
      {"[path]\nshape = \"straight\"\nfrom = [0, 100]\nto = [9e99, 100]\n", nullptr,
       "intro.toml:7:6: error: 'path.to' must be a pair of numbers [x, y], each from -32767"},
      // The band, every pixel of it, and the one form of a path.
      {"[path]\nshape = \"straight\"\nfrom = [0, 190]\nto = [300, 190]\n", nullptr,
       "intro.toml:5:9: error: the band leaves the screen: rows 10..30 (of 31) at path columns "
       "0..300"},
      {"[path]\noffsets = [64000]\n", nullptr,
       "intro.toml:5:11: error: path point 0 at offset 64000 lies outside the visible screen"},
      {"[path]\nshape = \"straight\"\nfrom = [0, 10]\nto = [100, 10]\nmask = \"picture.png\"\n",
       nullptr,
       "intro.toml:8:8: error: [path] takes one of 'points = [[x, y], ...]', 'offsets = [...]', "
       "'shape = \"straight|sine|arc|polyline\"' or 'mask = \"path.png\"'; 'shape' and 'mask' both "
       "give the path, keep one"},
      {"[path]\nshape = \"straight\"\nfrom = [0, 10]\nto = [100, 10]\nradius = 5\n", nullptr,
       "intro.toml:8:10: error: 'path.radius' is not read by a straight path; remove it"},
      {"[path]\npoints = [[0, 10]]\nfrom = [0, 10]\n", nullptr,
       "intro.toml:6:8: error: 'path.from' is not read by this path; it belongs to a shape"},
      {"drop_step = 128\n", nullptr,
       "intro.toml:1:13: error: drop_step 128 ends the drop at split line 512, which the line "
       "compare's nine bits cannot hold"},
      {"[path]\nshape = \"spiral\"\n", nullptr,
       "intro.toml:5:9: error: unknown path shape 'spiral'"},
      {"[path]\nshape = \"arc\"\ncentre = [160, 100]\n", nullptr,
       "intro.toml:5:9: error: an arc path needs 'centre', 'radius', 'from_angle' and 'to_angle'"},
      {"[tiles]\nreveal = \"zigzag\"\n", nullptr,
       "intro.toml:5:10: error: unknown tile order 'zigzag'"},
      {bad_reveal.c_str(), nullptr,
       "intro.toml:5:10: error: reveal_order entry 0 is 0xA0, which names no tile (row in the "
       "high nibble 0..9, column in the low 0..15; 0x00..0x9F) (outside the limits of a "
       "well-formed intro)"},
      {"[tiles]\nerase = [1, 2]\n", nullptr,
       "intro.toml:5:9: error: 'tiles.erase' lists 2 tile codes; it takes exactly 160"},
      {"[end_screen]\nfile = \"end.gif\"\n", nullptr,
       "intro.toml:5:8: error: 'end.gif': the closing screen is a .ans (ANSI art), .bin"},
      {"[end_screen]\ncolour = 4294967297\n", nullptr,
       "intro.toml:5:10: error: 'end_screen.colour' is the colour of a .txt closing screen's "
       "text; with no .txt file nothing reads it"},
      {"[end_screen]\nfile = \"message.txt\"\ncolour = 4294967297\n", "",
       "intro.toml:6:10: error: 'end_screen.colour' is 4294967297; write a number from 0 to 255"},
      {"[end_screen]\ncursor_row = 30\n", nullptr,
       "intro.toml:5:14: error: 'end_screen.cursor_row' is 30; write a number from 0 to 24"},
      {"[font]\ntruetype = \"missing.ttf\"\ncell = [16, 20]\ncolours = \"1..5\"\n", nullptr,
       "intro.toml:5:12: error: 'missing.ttf' is not a file"},
      {"[font]\nsheet = \"picture.png\"\ncell = [32, 31]\ncharacters = \""
       "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZ\"\n",
       nullptr,
       "intro.toml:7:14: error: 78 characters do not fit the sheet: it holds 10 x 6 cells of 32 x "
       "31"},
      {"[font]\ntruetype = \"x.ttf\"\ncell = [16, 20]\n", nullptr,
       "intro.toml:5:12: error: a drawn font needs 'colours = \"FIRST..END\"'"},
      {"[font]\npsf = \"x.psf\"\ncell = [16, 20]\n", nullptr,
       "intro.toml:6:8: error: a console font's cell is 8 x 16 dots times 'scale'"},
      {"[font]\nsheet = \"picture.png\"\n", nullptr,
       "intro.toml:5:9: error: say where the glyphs lie"},
      // A key that the font's form does not read is refused, never left unread.
      {"[font]\nsheet = \"picture.png\"\ncell = [32, 31]\ncharacters = \"A\"\nsize = 20\n", nullptr,
       "intro.toml:8:8: error: 'font.size' is not read by a font sheet on a grid; remove it"},
      {"[font]\nsheet = \"picture.png\"\ncell = [32, 31]\ncharacters = \"A\"\nbackground = "
       "\"#203040\"\n",
       nullptr, "intro.toml:8:14: error: 'font.background' is not read by a font sheet on a grid"},
      {"[font]\nsheet = \"picture.png\"\noffsets = [0]\ncharacters = \"A\"\n", nullptr,
       "intro.toml:7:14: error: 'font.characters' is not read by a font sheet with offsets"},
      {"[picture.fixed]\n\"5-9\" = [\"#ff0000\", \"#00ff00\"]\n", nullptr,
       "intro.toml:5:1: error: each key of 'picture.fixed' is a range of colours"},
      {"[picture.fixed]\n\"5..9\" = [\"#ff0000\"]\n", nullptr,
       "intro.toml:5:10: error: each range of 'picture.fixed' must list at least two colours"},
      {"[raw]\nnot_hex = \"00\"\n", nullptr,
       "intro.toml:5:1: error: a [raw] key is an image offset in hexadecimal"},
      {"[raw]\n0x10 = \"0g\"\n", nullptr,
       "intro.toml:5:8: error: a [raw] value is a string of hexadecimal digits"},
      {"[raw]\n0x10 = \"00\"\n0x1019F = \"0000\"\n", nullptr,
       "intro.toml:4:1: error: the built image breaks a limit: text_pos starts at 0,"},
  };
  // Some rows depend on exact numbers. 4294967301 is 2^32 + 5 and 4294967297 is 2^32 + 1, so cut
  // to 32 bits they would pass as 5 and 1; they must be refused at full width. The strip's size is
  // (1277 + 32) * 31 = 40579. Changing a path or a cell in such a row means working out its
  // message again.
  return cases;
}

class BuildErrors : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep test processes that run at the same time out of each
    // other's folder.
    folder_ = std::filesystem::temp_directory_path() /
              ("vgaintro_build_errors_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // An earlier process with the same id may have left a folder behind when it was killed before
    // TearDown(), so the old one is cleared before a new one is made.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    testing::write_flat_picture(folder_ / "picture.png", 1);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Replaces the file if it is there. Binary mode keeps the bytes and line ends as given, on which
  // the expected columns rely. The stream is a temporary that closes at the end of the statement,
  // so the text is on disk before a build reads it.
  void write(const char* name, const std::string& text) {
    std::ofstream(folder_ / name, std::ios::binary) << text;
  }
  std::filesystem::path folder_;
};

TEST_F(BuildErrors, EachNamesItsFileLineAndColumn) {
  for (const ErrorCase& c : error_cases()) {
    // Top-level keys go before the picture section; section text after it.
    const std::string settings = c.settings;
    const bool top_level = settings[0] != '[';
    write("intro.toml", top_level ? settings + "[picture]\nfile = \"picture.png\"\n"
                                  : "[picture]\nfile = \"picture.png\"\n\n" + settings);
    // All rows share one folder, so the previous row's message must go, or a row without one would
    // still find it. Removing a file that is not there is no error.
    std::filesystem::remove(folder_ / "message.txt");
    if (c.message != nullptr) write("message.txt", c.message);
    try {
      build_project(folder_, {});
      // ADD_FAILURE() records the failure and goes on, where FAIL() would end the test and leave
      // the remaining rows untried.
      ADD_FAILURE() << "no error for: " << c.settings << (c.message ? c.message : "");
    } catch (const BuildError& e) {
      const std::string what = e.what();
      // The operator only joins folder and text with a separator. An expected text must not begin
      // with a slash, which would drop the folder.
      const std::string expected = (folder_ / c.expected).string();
      // Just the start is compared, so a row may end its expected text early, even in the middle
      // of a sentence.
      EXPECT_EQ(what.substr(0, expected.size()), expected) << what;
      // The quoted source line follows the message on a line of its own, indented by two spaces.
      EXPECT_NE(what.find("\n  "), std::string::npos) << "no quoted source line: " << what;
    }
  }
}

TEST_F(BuildErrors, TheQuotedLineCarriesACaretUnderTheColumn) {
  // The extra spaces after '=' put the value at column 11, so a caret placed by counting words or
  // by the key would be wrong.
  write("intro.toml", "[picture]\nfile = \"picture.png\"\n\n[path]\nshape =   \"spiral\"\n");
  try {
    build_project(folder_, {});
    // Reached only when the build throws nothing, which must not pass as success.
    FAIL();
  } catch (const BuildError& e) {
    const std::string what = e.what();
    // Twelve spaces come before the caret: two for the indent and ten for the columns ahead of
    // column 11.
    EXPECT_NE(what.find("\n  shape =   \"spiral\"\n            ^"), std::string::npos) << what;
  }
}

TEST_F(BuildErrors, EveryDropStepThatEndsBuilds) {
  // Steps whose drop ends within nine bits, which hold at most 511: 127 * 4 = 508, 170 * 3 = 510,
  // 255 * 2 = 510, and 511 in one step. The table above has the nearest refused value, 128, as 128
  // * 4 = 512.
  for (const int step : {1, 127, 134, 170, 201, 255, 402, 511}) {
    write("intro.toml",
          "drop_step = " + std::to_string(step) + "\n[picture]\nfile = \"picture.png\"\n");
    EXPECT_NO_THROW(build_project(folder_, {})) << step;
  }
}

TEST_F(BuildErrors, TheIdTextIsHeldInCodePage437) {
  write("intro.toml", "id_text = \"Caf\u00e9 \u2500 \u263a\"\n[picture]\nfile = \"picture.png\"\n");
  const BuiltProject built = build_project(folder_, {});
  const auto id = fields::id_text.span(built.image);
  // Each character becomes one byte: é is 0x82, the line U+2500 is 0xC4 and the face U+263A is
  // 0x01. The 13 bytes of UTF-8 thus shrink to 8.
  const std::vector<std::uint8_t> expected = {'C', 'a', 'f', 0x82, ' ', 0xC4, ' ', 0x01};
  EXPECT_EQ(std::vector<std::uint8_t>(id.begin(), id.begin() + 8), expected);
  // The byte after the text must be zero, so nothing from before shows behind a shorter text.
  EXPECT_EQ(id[8], 0);
}

TEST_F(BuildErrors, AMaskAloneGivesThePathItDraws) {
  std::vector<std::uint8_t> pixels(64000, 0);
  // Draws one horizontal line in colour 3 on row 50, from x = 10 to 59, on a ground of 0: 50
  // columns with one pixel each.
  for (int x = 10; x < 60; ++x) pixels[static_cast<std::size_t>(50 * 320 + x)] = 3;
  // All entries of the palette are equal, so line and ground differ only by colour number. The
  // mask must be read by index, not by the colour shown.
  std::array<render::Rgb, 256> palette{};
  render::write_indexed_png(folder_ / "m.png", 320, 200, pixels, palette);
  write("intro.toml", "[picture]\nfile = \"picture.png\"\n[path]\nmask = \"m.png\"\n");
  const BuiltProject built = build_project(folder_, {});
  EXPECT_EQ(fields::path_width.get(built.image), 50);
  // A path entry is a screen offset, y * 320 + x: the first is 50 * 320 + 10 = 16010 and the last,
  // at index 49, is 16059. The path runs from left to right.
  EXPECT_EQ(fields::column_offset.get(built.image, 0), 50 * 320 + 10);
  EXPECT_EQ(fields::column_offset.get(built.image, 49), 50 * 320 + 59);
}

TEST_F(BuildErrors, OutOfLimitsDataBuildsWhenAllowedAndIsWarnedAbout) {
  write("intro.toml", "rise_step = 3\n[picture]\nfile = \"picture.png\"\n");
  // The table above has the same rise_step as an error. With this option the build goes through,
  // and the finding is kept as a warning at the same line and column.
  const BuiltProject built = build_project(folder_, out_of_limits_allowed());
  // Ends the test unless there is exactly one warning, since the next line reads element 0.
  ASSERT_EQ(built.warnings.size(), 1u);
  EXPECT_NE(built.warnings[0].find("intro.toml:1:13: warning: rise_step 3"), std::string::npos);
}

}  // namespace
}  // namespace vgaintro::authoring
