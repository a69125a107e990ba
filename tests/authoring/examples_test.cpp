// Every project under examples/ builds within the limits and plays headless to its end; the
// examples together use every entry and exit transition.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>

#include "authoring/picture_input.hpp"
#include "authoring/project_builder.hpp"
#include "authoring/project_extractor.hpp"
#include "image/fields.hpp"
#include "image/named_values.hpp"
#include "recording_host.hpp"
#include "shell_commands.hpp"
#include "temp_dir.hpp"
#include "tools/image_report.hpp"

namespace vgaintro::authoring {
namespace {

// A folder counts as an example when it holds a project file. The list is sorted because a
// directory is read in no fixed order, so failures come in the same order on every run.
std::vector<std::filesystem::path> example_folders() {
  std::vector<std::filesystem::path> folders;
  for (const auto& entry : std::filesystem::directory_iterator(VGAINTRO_SOURCE_DIR "/examples")) {
    if (std::filesystem::exists(entry.path() / kProjectFileName)) folders.push_back(entry.path());
  }
  std::sort(folders.begin(), folders.end());
  return folders;
}

// Every example; a build without libimagequant leaves out those with RGB pictures.
std::optional<BuiltProject> build_example(const std::filesystem::path& folder) {
  try {
    return build_project(folder, {});
  } catch (const BuildError& e) {
    // Only the error that names the absent library is turned into "left out". Any other build
    // error is thrown on and fails the test that asked.
    if (!can_quantise() && std::string(e.what()).find("libimagequant") != std::string::npos) {
      return std::nullopt;
    }
    throw;
  }
}

TEST(Examples, EachBuildsAndPlaysToItsClosingScreen) {
  const auto folders = example_folders();
  ASSERT_GE(folders.size(), 3u);
  for (const auto& folder : folders) {
    auto example = build_example(folder);
    if (!example) continue;
    BuiltProject& built = *example;
    EXPECT_TRUE(built.warnings.empty()) << folder << ": " << built.warnings.front();
    pc::Pc pc;
    testing::RecordingHost host;
    // Esc after the entry transition and a few seconds of scrolling.
    host.key_at(1000, {testing::kEscPress});
    host.key_at(1001, {testing::kEscRelease});
    const std::optional<int> exit_code = testing::run_presentation(built.image, pc, host);
    ASSERT_TRUE(exit_code) << folder;
    EXPECT_EQ(exit_code, 0) << folder;
    const auto cells = fields::end_screen.span(built.image);
    EXPECT_TRUE(std::equal(cells.begin(), cells.end(), pc.video_memory().begin())) << folder;
  }
}

// Images built from TrueType fonts, quantised pictures and curves come apart and back exactly too.
TEST(Examples, EachTakenApartBuildsBackToTheSameBytes) {
  const testing::TempDir temp;
  const std::filesystem::path dir = temp / "taken";
  for (const auto& folder : example_folders()) {
    const auto example = build_example(folder);
    if (!example) continue;
    const BuiltProject& built = *example;
    std::filesystem::remove_all(dir);
    const ExtractReport report = extract_project(built.image, dir);
    EXPECT_TRUE(report.broken_limits.empty()) << folder;
    EXPECT_TRUE(build_project(dir, {}).image == built.image) << folder;
  }
}

// inspect shows the message of a built project as it was written, line breaks aside.
TEST(Examples, InspectShowsTheMessageAsWritten) {
  const BuiltProject built = build_project(VGAINTRO_SOURCE_DIR "/examples/demo", {});
  std::string written = testing::file_contents(VGAINTRO_SOURCE_DIR "/examples/demo/message.txt");
  // Line breaks in message.txt only lay out the text and draw nothing, so the decoded message has
  // none to compare with.
  std::erase(written, '\n');
  // The builder ends the message with the restart command itself. The author does not write it, so
  // it is added to the expected text.
  EXPECT_EQ(tools::decode_message(built.image), written + "{RESTART}");
}

TEST(Examples, TogetherUseEveryEntryAndExitTransition) {
  // Every example is needed here, as one left out might be the only user of some transition.
  if (!can_quantise()) GTEST_SKIP() << "built without libimagequant: not every example builds";
  std::set<int> entries, exits;
  for (const auto& folder : example_folders()) {
    const BuiltProject built = build_project(folder, {});
    entries.insert(fields::intro_effect.get(built.image));
    exits.insert(fields::exit_effect.get(built.image));
  }
  using namespace image;
  // The sets must be equal, so a transition that no example uses fails the test, and so does a
  // value outside the four named ones.
  EXPECT_EQ(entries, (std::set<int>{INTRO_SHOW, INTRO_FADE_IN, INTRO_TILES, INTRO_RISE}));
  EXPECT_EQ(exits, (std::set<int>{EXIT_NONE, EXIT_FADE_OUT, EXIT_TILES, EXIT_DROP}));
}

// The command line end to end: new, play DIR, build, extract and build again.
TEST(Examples, CommandLineMakesPlaysBuildsAndTakesApartAProject) {
  // Removed however the test ends, an assertion that stops it included.
  const testing::TempDir temp;
  const std::filesystem::path& dir = temp.path();
  const std::string v = VGAINTRO_BINARY;
  const std::string project = (dir / "mine").string();
  const std::string quiet = " >" + (dir / "out").string() + " 2>&1";
  ASSERT_EQ(std::system((v + " new " + project + quiet).c_str()), 0);
  EXPECT_NE(std::system((v + " new " + project + quiet).c_str()), 0);  // never overwrites
  const std::string trace_file = (dir / "trace.jsonl").string();
  EXPECT_EQ(
      std::system((v + " play " + project +
                   " --headless --keys esc@400 --max-retraces 3000 --trace " + trace_file + quiet)
                      .c_str()),
      0);
  const std::string trace = testing::file_contents(trace_file);
  EXPECT_NE(trace.find("\"end\":true,\"exit_code\":0"), std::string::npos) << trace;
  const std::string first = (dir / "first.exe").string();
  const std::string second = (dir / "second.exe").string();
  const std::string taken = (dir / "taken").string();
  ASSERT_EQ(std::system((v + " build " + project + "/intro.toml -o " + first + quiet).c_str()), 0);
  ASSERT_EQ(std::system((v + " extract " + first + " -o " + taken + quiet).c_str()), 0);
  ASSERT_EQ(std::system((v + " build " + taken + " -o " + second + quiet).c_str()), 0);
  EXPECT_EQ(testing::file_contents(first), testing::file_contents(second));
  EXPECT_EQ(testing::file_contents(first).size(), 191'358u);
}

}  // namespace
}  // namespace vgaintro::authoring
