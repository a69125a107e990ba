// [picture] of any size and format with `fit`, and colours named by value: background and
// outline of a drawn font and the ranges of the message's colour commands.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "authoring/project_builder.hpp"
#include "image/fields.hpp"
#include "image/named_values.hpp"
#include "picture_files.hpp"
#include "render/png_writer.hpp"
#include "temp_dir.hpp"

namespace vgaintro::authoring {
namespace {

// Small projects are written to a temporary folder and built in process with build_project, and
// the outcome is read either from the error text or from the built image and its warnings. An
// indexed picture with known palette entries lets the expected indices be worked out by hand.
// Rewriting intro.toml in the same folder gives the next variant of a project, so writes and
// builds must keep their order. Positions such as 2:8 in the expected errors are the line and
// column of the value at fault, so changing the project text moves them.
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

void write_bytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// An indexed 320 x 200 picture that paints with colours 0 and 17 (#203040) only; 18..20 hold
// a ramp for the message's ranges, and every other entry is black.
void write_indexed_picture(const testing::TempDir& dir) {
  // The upper 100 rows (32000 of 64000 pixels) take index 17 and the lower 100 keep 0; the count
  // of 32000 in the keep_free warning comes from here.
  std::vector<std::uint8_t> pixels(64000, 0);
  for (std::size_t i = 0; i < 32000; ++i) pixels[i] = 17;
  std::array<render::Rgb, 256> palette{};
  palette[17] = {0x20, 0x30, 0x40};
  palette[18] = {0x40, 0x40, 0x40};
  palette[19] = {0x60, 0x60, 0x60};
  palette[20] = {0x80, 0x80, 0x80};
  render::write_indexed_png(dir / "picture.png", 320, 200, pixels, palette);
}

// A build that succeeds gives "(built)", which holds none of the expected errors, so a missing
// refusal fails the caller's comparison. An exception of another type is not caught here.
std::string build_error(const std::filesystem::path& folder) {
  try {
    build_project(folder, {});
  } catch (const BuildError& e) {
    return e.what();
  }
  return "(built)";
}

// The text must follow "note: " directly but may stand anywhere in the warning, so what comes
// before or after it does not matter.
bool has_note(const BuiltProject& built, const std::string& text) {
  for (const std::string& w : built.warnings) {
    if (w.find("note: " + text) != std::string::npos) return true;
  }
  return false;
}

TEST(PictureKeys, APictureOfAnotherSizeNeedsAFitAndThenFillsTheScreen) {
  const testing::TempDir dir;
  std::vector<std::uint32_t> pixels(640 * 480, 0xFFFFFF);
  write_bytes(dir / "photo.bmp", testing::encode_bmp(640, 480, pixels, {}, {.bits = 24}));
  dir.write("intro.toml", "[picture]\nfile = \"photo.bmp\"\n");
  EXPECT_NE(build_error(dir.path())
                .find("intro.toml:2:8: error: 'photo.bmp' is 640 x 480 pixels and the screen 320 x "
                      "200 (shown at 4:3); say how it fits: fit = \"crop\""),
            std::string::npos)
      << build_error(dir.path());
  dir.write("intro.toml", "[picture]\nfile = \"photo.bmp\"\nfit = \"fill\"\n");
  EXPECT_NE(build_error(dir.path()).find("intro.toml:3:7: error: 'picture.fit' is \"crop\""),
            std::string::npos);
  dir.write("intro.toml", "[picture]\nfile = \"photo.bmp\"\nfit = \"crop\"\n");
  const BuiltProject built = build_project(dir.path(), {});
  // White all over (the last six pixels are the stack's zeros).
  const auto pixels_of = fields::picture_pixels.span(built.image);
  const auto palette = fields::picture_palette.span(built.image);
  // A pixel is an index and a palette entry takes three bytes, so 3 * index is its red level, and
  // 63 is the most that six bits hold. The step of 97 shares no factor with 320, so the samples
  // move across the columns.
  for (std::size_t i = 0; i < 63994; i += 97) {
    EXPECT_EQ(palette[3u * pixels_of[i]], 63) << i;
  }
  dir.write("notes.txt", "not a picture");
  dir.write("intro.toml", "[picture]\nfile = \"notes.txt\"\n");
  EXPECT_NE(build_error(dir.path())
                .find("'notes.txt' is not a picture vgaintro can read: not a "
                      "picture of a format vgaintro reads (PNG, JPEG, GIF "
                      "or BMP)"),
            std::string::npos);
}

// One project made from its font keys and message; the error flag decides whether expected must
// start the thrown text or be found in a note.
struct ColourCase {
  const char* font_keys;  // after [font]'s file, cell and colours
  const char* message;
  const char* expected;  // the start of an error after the folder, or a note's text
  bool error;
};

// keep_free frees colours of a quantised picture; an indexed one keeps its numbers, and says so.
TEST(PictureKeys, KeepFreeOverAnIndexedPicturesColoursIsWarnedAbout) {
  const testing::TempDir dir;
  write_indexed_picture(dir);
  // Rewrites intro.toml and builds again on every call, then joins the warnings so that one search
  // covers them all.
  const auto warnings_for = [&](const std::string& ranges) {
    dir.write("intro.toml", "[picture]\nfile = \"picture.png\"\nkeep_free = " + ranges + "\n");
    std::string all;
    for (const std::string& w : build_project(dir.path(), {}).warnings) all += w + "\n";
    return all;
  };
  // A range leaves out its end: 16..18 covers 16 and 17, and 17 is the index that 32000 pixels
  // use.
  EXPECT_NE(warnings_for("[\"16..18\"]")
                .find("intro.toml:3:13: warning: 'picture.png' is indexed and keeps its own colour "
                      "numbers: 32000 of its pixels use the keep_free ranges"),
            std::string::npos)
      << warnings_for("[\"16..18\"]");
  // Neither range touches the painted indices 0 and 17. The end 256 is allowed because it is one
  // past the last entry.
  EXPECT_EQ(warnings_for("[\"18..21\", \"200..256\"]").find("keep_free"), std::string::npos);
}

TEST(PictureKeys, ColoursByValueTakeThePicturesEntryOrOneSetAside) {
  const std::vector<ColourCase> cases = {
      {"background = \"#203040\"\n", "A",
       "'font.background' #203040 is palette index 17 (the "
       "picture's own entry of that colour)",
       false},
      {"background = \"#ff00ff\"\n", "A",
       "'font.background' #ff00ff is palette index 255 (set "
       "aside for it)",
       false},
      {"background = \"#203040\"\noutline = \"#ffffff\"\n", "A",
       "'font.outline' #ffffff is palette index 255 (set aside for it)", false},
      {"background = \"#2030\"\n", "A",
       "intro.toml:9:14: error: 'font.background' is a palette index 0..255 or a colour", true},
      {"outline = \"#ffffff\"\noutline_colour = \"#ffffff\"\n", "A",
       "intro.toml:10:18: error: the outline's colour is given twice", true},
      {"", "A{CYCLE #404040..#808080 delay 3}B{DROP}", "#808080 is palette index 20", false},
      {"", "A{COPY #203040..#203040 to 100}B", "#203040 is palette index 17", false},
      // Black is every entry but 17..20: the range takes the entry nearest the other end.
      {"", "A{CYCLE #000000..#404040 delay 3}B{DROP}", "#000000 is palette index 16", false},
      {"", "A{COPY #000000..18 to 100}B", "#000000 is palette index 16", false},
      {"", "A{COPY 19..#000000 to 100}B", "#000000 is palette index 21", false},
      {"", "A{CYCLE #404040..#123456 delay 3}B{DROP}",
       "message.txt:1:18: error: no palette entry from index 18 holds #123456; the nearest is "
       "index 17",
       true},
      {"", "A{CYCLE #40404..#808080 delay 3}B{DROP}",
       "message.txt:1:9: error: a colour is written #rrggbb", true},
  };
  for (const ColourCase& c : cases) {
    SCOPED_TRACE(c.font_keys + std::string(c.message));
    const testing::TempDir dir;
    write_indexed_picture(dir);
    dir.write("message.txt", c.message);
    // The case's font keys go last so that they belong to the [font] table.
    dir.write("intro.toml", std::string("[picture]\nfile = \"picture.png\"\n[message]\nfile = "
                                        "\"message.txt\"\n[font]\ntruetype = \"") +
                                kFont + "\"\ncell = [16, 20]\ncolours = \"32..40\"\n" +
                                c.font_keys);
    if (c.error) {
      const std::string error = build_error(dir.path());
      // Searching backwards from position 0 can match only at the very start, so the error has to
      // open with the folder, the file and the position.
      EXPECT_EQ(error.rfind((dir.path() / c.expected).string(), 0), 0u) << error;
      continue;
    }
    const BuiltProject built = build_project(dir.path(), {});
    EXPECT_TRUE(has_note(built, c.expected)) << ::testing::PrintToString(built.warnings);
  }
}

TEST(PictureKeys, AColourSetAsideIsInThePaletteAndDrawsTheBand) {
  const testing::TempDir dir;
  write_indexed_picture(dir);
  dir.write("message.txt", "A{CYCLE #404040..#808080 delay 3}B{DROP}");
  dir.write("intro.toml", std::string("[picture]\nfile = \"picture.png\"\n[message]\nfile = "
                                      "\"message.txt\"\n[font]\ntruetype = \"") +
                              kFont +
                              "\"\ncell = [16, 20]\ncolours = \"32..40\"\nbackground = "
                              "\"#ff00ff\"\n");
  const BuiltProject built = build_project(dir.path(), {});
  const auto palette = fields::picture_palette.span(built.image);
  // #ff00ff becomes 63, 0, 63 in six-bit levels, stored from byte 3 * 255 = 765.
  EXPECT_EQ(palette[3 * 255], 63);
  EXPECT_EQ(palette[3 * 255 + 1], 0);
  EXPECT_EQ(palette[3 * 255 + 2], 63);
  EXPECT_EQ(fields::font_sheet.span(built.image)[0], 255);  // a cell's corner: background
  // {CYCLE 18..21 delay 3}: from #404040 (18) through #808080 (20).
  const auto text = fields::scroll_text.span(built.image);
  // The letter A comes first, so the command starts at byte 1. Its end operand is 21, one past
  // index 20, so that #808080 itself takes part in the cycle.
  EXPECT_EQ(text[1], image::CMD_CYCLE_ADD);
  EXPECT_EQ(text[2], 18);
  EXPECT_EQ(text[3], 21);
  EXPECT_EQ(text[4], 3);
}

}  // namespace
}  // namespace vgaintro::authoring
