// A TrueType font's size: glyphs that leave their cell are an error naming them and the largest
// size that fits, `size = "fit"` takes that size, and without `size` the default never clips.
#include <gtest/gtest.h>

#include "authoring/project_builder.hpp"
#include "image/fields.hpp"
#include "picture_files.hpp"
#include "temp_dir.hpp"

namespace vgaintro::authoring {
namespace {

// Builds small projects around one TrueType font and checks how the glyph size is chosen, reported
// or refused. Each test passes its own [font] lines to build_with, which writes the project file,
// builds it and returns the error text, empty on success. Chosen sizes are read back out of the
// wording of errors and warnings, then confirmed by building again with that size, so these tests
// depend on the exact message text.
constexpr const char* kSizesFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

class TrueTypeSizes : public ::testing::Test {
 protected:
  void SetUp() override { testing::write_flat_picture(folder_ / "picture.png", 3); }
  // Builds with [font] of the DejaVu font, `lines` added; the error text, or "" when it builds.
  std::string build_with(const std::string& lines, BuiltProject* built = nullptr) {
    folder_.write("intro.toml", std::string("[picture]\nfile = \"picture.png\"\n[font]\n") +
                                    "truetype = \"" + kSizesFont + "\"\ncolours = \"100..110\"\n" +
                                    lines);
    try {
      BuiltProject b = build_project(folder_.path(), {});
      // Reached only when the build succeeds; after an error the caller's project is left as it
      // was.
      if (built != nullptr) *built = std::move(b);
      return "";
    } catch (const BuildError& e) {
      return e.what();
    }
  }
  // Returns the number right after `lead` in the first warning containing it, or -1 when none
  // does. stoi stops at the first character that is not a digit, so text after the number does no
  // harm.
  static int size_in_note(const std::vector<std::string>& warnings, const std::string& lead) {
    for (const std::string& w : warnings) {
      const auto at = w.find(lead);
      if (at != std::string::npos) return std::stoi(w.substr(at + lead.size()));
    }
    return -1;
  }
  testing::TempDir folder_;
};

TEST_F(TrueTypeSizes, ASizeTooBigForTheCellNamesTheGlyphsAndTheLargestThatFits) {
  const std::string what = build_with("size = 44\ncell = [22, 28]\n");
  const std::string lead = (folder_.path() / "intro.toml:6:8: error: ").string();
  ASSERT_EQ(what.substr(0, lead.size()), lead) << what;
  EXPECT_NE(what.find(" glyphs do not fit the cell of 22 x 28 pixels at size 44: '!', '\"', "),
            std::string::npos)
      << what;
  EXPECT_NE(what.find(" more; the largest size at which all fit is "), std::string::npos) << what;
  EXPECT_NE(what.find("(or size = \"fit\"), or give a larger 'cell'"), std::string::npos) << what;
  const auto at = what.find("write size = ");
  ASSERT_NE(at, std::string::npos) << what;
  // 13 is the length of "write size = ", so the number starts right there.
  const int largest = std::stoi(what.substr(at + 13));
  EXPECT_GT(largest, 10);
  EXPECT_LT(largest, 28);
  // The size it names builds, and one more does not.
  EXPECT_EQ(build_with("size = " + std::to_string(largest) + "\ncell = [22, 28]\n"), "");
  // Together with the build above this pins the named size as the true maximum, whatever number
  // the font gives.
  EXPECT_NE(build_with("size = " + std::to_string(largest + 1) + "\ncell = [22, 28]\n"), "");
}

TEST_F(TrueTypeSizes, FitTakesTheLargestSizeAndSaysWhichItIs) {
  BuiltProject fitted, explicit_size;
  ASSERT_EQ(build_with("size = \"fit\"\ncell = [22, 28]\n", &fitted), "");
  const int size = size_in_note(fitted.warnings, "note: size \"fit\" is ");
  ASSERT_GT(size, 0);
  ASSERT_EQ(build_with("size = " + std::to_string(size) + "\ncell = [22, 28]\n", &explicit_size),
            "");
  // Equal images show that "fit" only picks the number; the note about it goes to the warnings,
  // not into the image.
  EXPECT_TRUE(std::ranges::equal(fitted.image.bytes(), explicit_size.image.bytes()));
  // An outline needs a pixel round each glyph: the size that fits is smaller.
  BuiltProject outlined;
  ASSERT_EQ(build_with("size = \"fit\"\ncell = [22, 28]\noutline = 5\n", &outlined), "");
  EXPECT_LT(size_in_note(outlined.warnings, "note: size \"fit\" is "), size);
}

TEST_F(TrueTypeSizes, WithoutASizeTheGlyphsNeverLeaveTheCell) {
  BuiltProject roomy, narrow, fitted;
  // Three quarters of 28 is 21, which fits a cell 30 wide: no note.
  ASSERT_EQ(build_with("cell = [30, 28]\ncharacters = \"AMW\"\n", &roomy), "");
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(roomy.warnings.empty()) << roomy.warnings.front();
  ASSERT_EQ(build_with("cell = [14, 28]\n", &narrow), "");
  const int size = size_in_note(narrow.warnings, "the font is drawn at size ");
  ASSERT_GT(size, 0) << (narrow.warnings.empty() ? "no note" : narrow.warnings.front());
  // 21 is the three-quarter size for this cell height; a cell 14 wide forces the default below it,
  // and a warning gives the size used.
  EXPECT_LT(size, 21);
  ASSERT_EQ(build_with("size = \"fit\"\ncell = [14, 28]\n", &fitted), "");
  // The reduced default must be the same size that "fit" finds for this cell.
  EXPECT_TRUE(std::ranges::equal(fitted.image.bytes(), narrow.image.bytes()));
}

TEST_F(TrueTypeSizes, ACellNoGlyphFitsAndAWrongSizeAreErrors) {
  struct Case {
    const char* lines;
    const char* expected;
  };
  const Case cases[] = {
      {"size = \"fit\"\ncell = [2, 2]\n",
       "intro.toml:6:8: error: no size from 4 lets every glyph fit the cell of 2 x 2 pixels; give "
       "a larger 'cell'"},
      {"size = \"big\"\ncell = [20, 20]\n",
       "intro.toml:6:8: error: 'font.size' is a size in pixels from 4 to 400, or \"fit\""},
      {"cell = [2, 2]\ncharacters = \"A\"\n",
       "intro.toml:6:8: error: 1 glyph does not fit the cell of 2 x 2 pixels at size 4: 'A'; no "
       "size from 4 fits it: give a larger 'cell'"},
      {"size = 1e300\ncell = [20, 20]\n",
       "intro.toml:6:8: error: 'font.size' is a size in pixels from 4 to 400, or \"fit\""},
      {"size = 3\ncell = [20, 20]\n", "intro.toml:6:8: error: 'font.size' is 3"},
  };
  for (const Case& c : cases) {
    const std::string what = build_with(c.lines);
    const std::string expected = (folder_.path() / c.expected).string();
    // Only the beginning is compared, so a message may go on after the expected text, as it may
    // after "'font.size' is 3".
    EXPECT_EQ(what.substr(0, expected.size()), expected) << what;
  }
}

}  // namespace
}  // namespace vgaintro::authoring
