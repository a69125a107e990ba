// extract then build gives back every byte of an image, in the limits of a well-formed intro or
// not; build then extract then build is stable.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "authoring/project_builder.hpp"
#include "authoring/project_extractor.hpp"
#include "image/fields.hpp"
#include "image/named_values.hpp"
#include "image_builder.hpp"

namespace vgaintro::authoring {
namespace {

using namespace image;  // command codes
using testing::ImageBuilder;

// Builds images with ImageBuilder, extracts them into a folder of their own, builds the project
// found there and compares the images whole. One test runs the table of cases in both directions
// of the limits, one looks at which files the extractor chooses and what they hold, and one
// repeats the trip from an image the builder itself made. The process id and test name in the
// folder's path keep tests running side by side apart. The folder is removed but not created here,
// so extract_project has to make it, and tests with several extractions clear it in between.
class ProjectFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("vgaintro_round_trip_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::filesystem::path folder_;
};

// `in_limits` sets two expectations: that the extractor reports no broken limit, and that a build
// with the default options succeeds. `make` changes a fresh builder, so an untouched field keeps
// the fixture's value.
struct RoundTripCase {
  const char* name;
  bool in_limits;
  std::function<void(ImageBuilder&)> make;
};

// The order matters to BuildExtractBuildIsStable, which takes the case at index 1 by its position.
const std::vector<RoundTripCase>& round_trip_cases() {
  static const std::vector<RoundTripCase> cases = {
      {"fixture as built", true, [](ImageBuilder&) {}},
      {"every effect and command", true,
       [](ImageBuilder& b) {
         // The literal braces around the text are the characters that markup puts around a
         // command, so they must come back as letters and not as the start or end of one.
         b.set(fields::startup_effect, STARTUP_FADE_OUT)
             .set(fields::intro_effect, INTRO_RISE)
             .set(fields::exit_effect, EXIT_TILES)
             .set(fields::rise_step, std::int16_t{8})
             .set(fields::drop_step, std::int16_t{5})
             .text(std::vector<std::uint8_t>{'{', 'H', CMD_FASTER, CMD_CYCLE_ADD, 32, 48, 2, '}',
                                             CMD_CYCLE_DROP, CMD_PALETTE_COPY, 1, 3, 250,
                                             CMD_SLOWER, 0x01, 0xFF, CMD_RESTART, 'X', 'Y'});
         // Row in the high four bits, column in the low four: i = 37 gives row 2, column 5, code
         // 0x25. The loop thus names each of the 160 tiles once, from 0x00 to 0x9F.
         for (std::size_t i = 0; i < 160; ++i) {
           fields::reveal_order.set(b.image(), i,
                                    static_cast<std::uint8_t>(((i / 16) << 4) | (i % 16)));
         }
       }},
      {"operands that look like commands", true,
       [](ImageBuilder& b) {
         // The three bytes after CMD_CYCLE_ADD are its operands, though two of them equal
         // CMD_RESTART. Taking the first such byte for the end of the message would cut it after
         // two bytes; the restart that counts is the last.
         b.text(std::vector<std::uint8_t>{'A', CMD_CYCLE_ADD, CMD_RESTART, 0xFA, CMD_RESTART,
                                          CMD_CYCLE_RESTORE, CMD_RESTART});
       }},
      {"slanted rows and an id text with quotes", true,
       [](ImageBuilder& b) {
         // With 320 pixels to a row, a step of 321 goes one row down and one pixel right. Row 0
         // keeps the fixture's step.
         for (std::size_t r = 1; r < 50; ++r) fields::row_step.set(b.image(), r, std::int16_t{321});
         b.bytes(fields::id_text, {'s', 'a', 'y', ' ', '"', 'h', 'i', '"'});
       }},
      {"foreign code area and cursor bytes", true,
       [](ImageBuilder& b) {
         b.bytes(fields::code_area, {0xEB, 0xFE, 0x90, 1, 2, 3, 4, 0xCD, 0x20});
         b.bytes(fields::cursor_string, {0x0D, 0x0A, '$', 'x'});
       }},
      {"palette bytes above 63 and odd glyph offsets", false,
       [](ImageBuilder& b) {
         b.bytes(fields::picture_palette, {64, 200, 255, 63, 0, 1});
         b.set(fields::glyph_offset, 'A', std::uint16_t{63'999});
       }},
      {"message without restart", false,
       [](ImageBuilder& b) {
         // A letter follows the zero, so taking the zero for the end of the message would lose the
         // 'C'.
         b.text(std::vector<std::uint8_t>{'A', 'B', 0, 'C'});
       }},
      {"message filling scroll_text with no restart", false,
       [](ImageBuilder& b) { b.text(std::vector<std::uint8_t>(4000, 'Q')); }},
      {"command cut off by the end of the text", false,
       [](ImageBuilder& b) {
         // 3998 letters leave room in the 4000 bytes for the command and one operand; its other
         // two would lie past the end.
         std::vector<std::uint8_t> text(3998, 'Z');
         text.push_back(CMD_CYCLE_ADD);
         text.push_back(5);
         b.text(text);
       }},
      {"sizes beyond every table", false,
       [](ImageBuilder& b) {
         b.set(fields::glyph_height, std::uint16_t{0})
             .set(fields::glyph_width, std::uint16_t{300})
             .set(fields::path_width, std::uint16_t{9000})
             .set(fields::end_screen_length, std::uint16_t{5000})
             .set(fields::rise_step, std::int16_t{3})
             .set(fields::drop_step, std::int16_t{0})
             .set(fields::scroll_speed, std::int16_t{-4});
       }},
      {"path off the screen and no path at all", false,
       [](ImageBuilder& b) {
         // On a screen of 320 by 200 the last offset is 63,999; 65,000 would be row 203, column
         // 40.
         b.set(fields::column_offset, 3, std::uint16_t{65'000});
         b.set(fields::column_offset, 500, std::uint16_t{77});
       }},
      {"empty path", false, [](ImageBuilder& b) { b.set(fields::path_width, std::uint16_t{0}); }},
      {"tile codes that name no tile", false,
       [](ImageBuilder& b) {
         // Codes run to 0x9F, row 9 and column 15. 0xA0 would be row 10, so the first two name no
         // tile and the third names the last one.
         b.bytes(fields::erase_order, {0xA0, 0xFF, 0x9F});
       }},
      {"closing screen in many colours with blinking cells", true,
       [](ImageBuilder& b) {
         auto screen = fields::end_screen.span(b.image());
         // Cells are pairs of character and attribute. Dividing by 7 makes runs of four and three
         // cells of one attribute, and from i = 896 the value reaches 128, which sets the blink
         // bit.
         for (std::size_t i = 0; i < screen.size(); i += 2) {
           screen[i] = static_cast<std::uint8_t>(0xB0 + i % 3);
           screen[i + 1] = static_cast<std::uint8_t>(i / 7);
         }
       }},
      {"closing screen with control characters and an escape", true,
       [](ImageBuilder& b) {
         // Put as they are into ANSI art, 0x1B and '[' would open an escape sequence, and 0x0A and
         // 0x0D would move the cursor instead of showing a character.
         b.bytes(fields::end_screen, {0x0A, 0x07, 0x1A, 0x07, 0x1B, 0x07, '[', 0x07, 0x0D, 0x4E});
       }},
      {"closing screen all zero", true,
       [](ImageBuilder& b) { std::ranges::fill(fields::end_screen.span(b.image()), 0); }},
      {"state and reserved bytes not as stored", false,
       [](ImageBuilder& b) {
         b.set(fields::text_pos, std::uint16_t{7}).set(fields::cycle_top, std::int16_t{3});
         b.bytes(fields::scroll_buffer, {1, 2, 3});
         b.image().bytes()[image::kDataBlockOffset] = 0x11;  // shared with the sheet's last pixels
         b.image().bytes()[image::kImageSize - 1] = 0x22;    // the stack area
         b.image().bytes()[0x1EB90] = 0x33;                  // the picture's reserved bytes
       }},
  };
  return cases;
}

TEST_F(ProjectFolder, ExtractThenBuildGivesBackEveryByte) {
  for (const RoundTripCase& c : round_trip_cases()) {
    ImageBuilder builder;
    c.make(builder);
    const IntroImage original = builder.build();
    std::filesystem::remove_all(folder_);
    const ExtractReport report = extract_project(original, folder_);
    // Checked both ways: a case outside the limits must be reported, and one inside must not be.
    EXPECT_EQ(report.broken_limits.empty(), c.in_limits)
        << c.name << ": " << (report.broken_limits.empty() ? "" : report.broken_limits[0]);
    // The allowance goes only to cases outside the limits, so the others also show that a default
    // build takes them.
    const BuiltProject built = build_project(folder_, out_of_limits_allowed(!c.in_limits));
    EXPECT_TRUE(built.image == original) << c.name;
    // The same folder without the allowance must be refused, which shows that the build above
    // passed because of the option.
    if (!c.in_limits) {
      EXPECT_THROW(build_project(folder_, {}), BuildError) << c.name;
    }
  }
}

// What a person would edit: text or ANSI art for the closing screen, screen points for the path;
// the raw forms only where those cannot say the bytes.
TEST_F(ProjectFolder, ExtractWritesEditableFilesWhereTheySayTheBytes) {
  struct Case {
    const char* name;
    std::function<void(ImageBuilder&)> make;
    const char* screen_file;  // nullptr: no file
    const char* settings;     // a line intro.toml holds
  };
  // The inner lambda holds its own copy of the attribute, as it runs after the outer call has
  // returned.
  const auto plain_text = [](std::uint8_t attribute) {
    return [attribute](ImageBuilder& b) {
      auto screen = fields::end_screen.span(b.image());
      for (std::size_t i = 0; i < screen.size(); i += 2) {
        // i < 22 covers the first 11 cells, up to the '!'; i = 18 takes index 9, the byte 0x81.
        // Blanks fill the rest of the screen.
        screen[i] = i < 22 ? static_cast<std::uint8_t>("Thanks \x01 \x81!   "[i / 2]) : ' ';
        screen[i + 1] = attribute;
      }
    };
  };
  // The path cases show one pixel in two forms: [84, 150] is offset 150 * 320 + 84 = 48084. A
  // single offset off the screen, 65000 in column 3, puts the whole path into the raw list.
  const std::vector<Case> cases = {
      {"fixture: one colour, letters", [](ImageBuilder&) {}, "end.txt", "colour = 0x1f"},
      {"plain text in grey", plain_text(0x07), "end.txt", "file = \"end.txt\""},
      {"two colours",
       [](ImageBuilder& b) {
         b.bytes(fields::end_screen, {'A', 0x4E});
       },
       "end.ans", "file = \"end.ans\""},
      {"a line feed (CP437's picture of one) in one colour",
       [](ImageBuilder& b) { b.bytes(fields::end_screen, {0x0A}); }, "end.txt",
       "file = \"end.txt\""},
      {"a line feed in two colours",
       [](ImageBuilder& b) {
         // In one colour a line feed can still be written as text; a second colour rules out plain
         // text, and ANSI art cannot show the character, so the raw cells remain.
         b.bytes(fields::end_screen, {0x0A, 0x4E});
       },
       "end.bin", "file = \"end.bin\""},
      {"all zero",
       [](ImageBuilder& b) { std::ranges::fill(fields::end_screen.span(b.image()), 0); }, nullptr,
       "length = 4000"},
      {"a path on the screen", [](ImageBuilder&) {}, "end.txt",
       "points = [\n  [84, 150], [85, 150],"},
      {"an id text in code page 437's upper half",
       [](ImageBuilder& b) {
         b.bytes(fields::id_text, {'C', 'a', 'f', 0x82, ' ', 0xC4});
       },
       "end.txt", "id_text = \"Caf\u00e9 \u2500\""},
      {"a path point off the screen",
       [](ImageBuilder& b) { b.set(fields::column_offset, 3, std::uint16_t{65'000}); }, "end.txt",
       "offsets = [\n  48084, 48085, 48086, 65000,"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImageBuilder builder;
    c.make(builder);
    std::filesystem::remove_all(folder_);
    extract_project(builder.build(), folder_);
    // The other two names must be absent as well, so the extractor may not leave a second form of
    // the screen beside the chosen one.
    for (const char* name : {"end.txt", "end.ans", "end.bin"}) {
      EXPECT_EQ(std::filesystem::exists(folder_ / name),
                c.screen_file != nullptr && std::string(name) == c.screen_file)
          << name;
    }
    std::ifstream in(folder_ / "intro.toml");
    // The extra parentheses keep this from being read as the declaration of a function.
    const std::string toml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(toml.find(c.settings), std::string::npos) << toml;
    // The allowance is on for the whole table because the path off the screen breaks a limit.
    EXPECT_TRUE(build_project(folder_, {.allow_out_of_limits = true}).image == builder.build());
  }
  // The text reads as it shows: CP437's face and u-umlaut in UTF-8.
  ImageBuilder builder;
  plain_text(0x07)(builder);
  std::filesystem::remove_all(folder_);
  extract_project(builder.build(), folder_);
  std::ifstream in(folder_ / "end.txt");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The blanks after the '!' and the empty rows below are not in the file; the build has to fill
  // them in again.
  EXPECT_EQ(text, "Thanks \u263A \u00FC!\n");
}

TEST_F(ProjectFolder, BuildExtractBuildIsStable) {
  ImageBuilder builder;
  round_trip_cases()[1].make(builder);
  extract_project(builder.build(), folder_);
  // From here on the image compared is one the builder made, not the one ImageBuilder set up.
  const IntroImage first = build_project(folder_, {}).image;
  std::filesystem::remove_all(folder_);
  extract_project(first, folder_);
  // Given the settings file here and the folder above, build_project must take either path.
  EXPECT_TRUE(build_project(folder_ / "intro.toml", {}).image == first);
}

}  // namespace
}  // namespace vgaintro::authoring
