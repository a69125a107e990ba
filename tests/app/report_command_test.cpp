// inspect --json read back as JSON, and inspect --check's status.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "image/executable_form.hpp"
#include "image/fields.hpp"
#include "image/named_values.hpp"
#include "image_builder.hpp"
#include "process_runner.hpp"
#include "temp_dir.hpp"

namespace vgaintro::app {
namespace {

using nlohmann::json;
using namespace image;  // command codes

// Runs the program's inspect command on image files made in a temporary directory and compares its
// exit status, standard output and standard error with exact values. In the tests that need an
// image, an ImageBuilder sets a few fields, fixture() writes the built image as an executable and
// returns its path, and run_vgaintro() gets that path as an argument. The JSON tests parse
// standard output before comparing, so key order and spacing do not matter there. fixture() uses
// one fixed file name, so a second call with the same directory would write to the same path.
std::string fixture(const testing::TempDir& dir, const testing::ImageBuilder& builder) {
  const auto file = dir / "image.exe";
  write_executable_file(file, builder.build());
  return file.string();
}

TEST(InspectJson, NamesEveryFieldWithItsValueAndListsTheMessage) {
  testing::TempDir dir;
  testing::ImageBuilder builder;
  // CMD_CYCLE_ADD at byte 2 takes the three bytes after it (32, 48, 2) as operands, so the next
  // item, 'I', stands at byte 6.
  builder.text(std::vector<std::uint8_t>{'H', CMD_FASTER, CMD_CYCLE_ADD, 32, 48, 2, 'I',
                                         CMD_CYCLE_DROP, CMD_SLOWER, CMD_RESTART});
  builder.set(fields::scroll_speed, std::int16_t{5});
  // 4321 does not fit in one byte, so a report that carried only half of the entry would show
  // here.
  builder.set(fields::glyph_offset, 72, std::uint16_t{4321});
  const std::string file = fixture(dir, builder);
  const auto r = testing::run_vgaintro({"inspect", file, "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const json report = json::parse(r.out);
  EXPECT_EQ(report["schema"], "vgaintro-inspect");
  EXPECT_EQ(report["version"], 1);
  EXPECT_EQ(report["image"], file);

  const json& f = report["fields"];
  for (const FieldInfo& info : kFields) {
    // The loop runs over the whole field table, so a field added to it is checked without a change
    // here: one of type area must be absent, any other must be present.
    EXPECT_EQ(f.contains(std::string(info.name)), info.type != FieldType::area) << info.name;
  }
  EXPECT_EQ(f["scroll_speed"], 5);
  EXPECT_EQ(f["glyph_offset"].size(), 256u);
  EXPECT_EQ(f["glyph_offset"][72], 4321);
  EXPECT_EQ(f["column_offset"].size(), 8001u);
  // Byte fields are text with two characters per byte: 1536 characters stand for 768 bytes, and
  // the 64 of id_text for 32.
  EXPECT_EQ(f["picture_palette"].get<std::string>().size(), 1536u);
  EXPECT_EQ(f["id_text"].get<std::string>().size(), 64u);

  // "index" is the position of the item's first byte, not its place in the list, hence the jump
  // from 2 to 6.
  const json expected_message = json::parse(R"([
    {"index":0,"glyph":72},
    {"index":1,"command":"FASTER"},
    {"index":2,"command":"CYCLE","first":32,"end":48,"delay":2},
    {"index":6,"glyph":73},
    {"index":7,"command":"DROP"},
    {"index":8,"command":"SLOWER"},
    {"index":9,"command":"RESTART"}])");
  EXPECT_EQ(report["message"], expected_message);
  EXPECT_EQ(report["reaches_restart"], true);
  EXPECT_EQ(report["limits_broken"], json::array());
}

TEST(InspectJson, ListsTheLimitsBrokenAndTheDemoHasNoFileName) {
  testing::TempDir dir;
  const std::string file =
      fixture(dir, testing::ImageBuilder().set(fields::drop_step, std::int16_t{0}));
  const json report = json::parse(testing::run_vgaintro({"inspect", file, "--json"}).out);
  // Stops the test when the list is empty, as element 0 is read next.
  ASSERT_EQ(report["limits_broken"].size(), 1u);
  EXPECT_EQ(report["limits_broken"][0], "drop_step 0 is below 1, so the drop never ends");
  EXPECT_EQ(json::parse(testing::run_vgaintro({"inspect", "--json"}).out)["image"], nullptr);
}

TEST(InspectCheck, IsSilentWhenAllLimitsHoldAndStatusFourNamingEachOtherwise) {
  testing::TempDir dir;
  const auto fine = testing::run_vgaintro({"inspect", "--check"});
  EXPECT_EQ(fine.status, 0);
  EXPECT_EQ(fine.out, "");
  EXPECT_EQ(fine.err, "");

  // Two limits are broken in one image to show that checking goes on after the first. The errors
  // come with rise_step first although drop_step is set first, so their order is not that of the
  // set() calls.
  const std::string file = fixture(dir, testing::ImageBuilder()
                                            .set(fields::drop_step, std::int16_t{0})
                                            .set(fields::rise_step, std::int16_t{3}));
  const auto broken = testing::run_vgaintro({"inspect", file, "--check"});
  // Status 4 tells a broken limit apart from the status 2 of a refused command line below.
  EXPECT_EQ(broken.status, 4);
  EXPECT_EQ(broken.out, "");
  EXPECT_EQ(broken.err, "vgaintro: '" + file +
                            "' breaks a limit: rise_step 3 is not a positive divisor of 400\n"
                            "vgaintro: '" +
                            file +
                            "' breaks a limit: drop_step 0 is below 1, so the drop never "
                            "ends\n");
  // Without --check the report is shown and the status stays 0.
  EXPECT_EQ(testing::run_vgaintro({"inspect", file}).status, 0);
}

TEST(InspectPalette, OfSeveralImagesIsRefusedOnceAndWritesNothing) {
  testing::TempDir dir;
  const std::string file = fixture(dir, testing::ImageBuilder());
  const auto palette = dir / "palette.png";
  // The same file is given three times and still counts as three images: arguments are counted,
  // not distinct files.
  const auto r = testing::run_vgaintro({"inspect", file, file, file, "--palette", palette});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "vgaintro: inspect: --palette FILE writes the palette of one image, and 3 are given; "
            "give one image\n");
  // The refusal has to come before the output file is opened, or an empty palette.png would be
  // left.
  EXPECT_FALSE(std::filesystem::exists(palette));
}

}  // namespace
}  // namespace vgaintro::app
