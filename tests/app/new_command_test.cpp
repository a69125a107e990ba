// vgaintro new DIR: a whole project or none, a clear word for a name that is no folder, and
// commands in its message that work when copied, whatever the folder's name.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "process_runner.hpp"
#include "shell_commands.hpp"
#include "temp_dir.hpp"

namespace vgaintro::app {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kProjectFiles = {"end.ans", "font.png", "intro.toml", "message.txt",
                                                "picture.png"};

// The names in `folder`, hidden ones too (a temporary left behind shows).
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

struct NewCase {
  const char* name;
  const char* folder;  // the argument, in the test folder
  bool make_folder;    // the folder exists (empty) before
  const char* message;
};

const NewCase kMade[] = {
    {"NewFolder", "intro", false, "play it with 'vgaintro play DIR/intro'"},
    {"EmptyFolder", "intro", true, "play it with 'vgaintro play DIR/intro'"},
    {"WithATrailingSlash", "intro/", false, "build it with 'vgaintro build DIR/intro/ -o"},
    {"NameWithASpace", "my intro", false, "play it with 'vgaintro play \"DIR/my intro\"'"},
    {"NameWithShellCharacters", "a$b`c", false, "play it with 'vgaintro play \"DIR/a\\$b\\`c\"'"},
    {"UnicodeName", "intrö", false, "play it with 'vgaintro play DIR/intrö'"},
};

class NewProject : public ::testing::TestWithParam<NewCase> {};

TEST_P(NewProject, IsWrittenWholeAndSaysHowToPlayIt) {
  testing::TempDir dir;
  const fs::path folder = dir / GetParam().folder;
  if (GetParam().make_folder) fs::create_directory(folder);
  const auto r = testing::run_vgaintro({"new", folder.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(names_in(folder), kProjectFiles);
  EXPECT_EQ(names_in(dir.path()).size(), 1u) << "nothing left beside the project";
  std::string message = GetParam().message;
  message.replace(message.find("DIR"), 3, dir.path().string());
  EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Table, NewProject, ::testing::ValuesIn(kMade),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NewProject, AFileInsteadOfAFolderIsRefusedAndKept) {
  testing::TempDir dir;
  const fs::path file = dir.write("intro.exe", "not a folder");
  const auto r = testing::run_vgaintro({"new", file.string()});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "vgaintro: new: '" + file.string() + "' is a file, not a folder; give a new folder\n");
  EXPECT_EQ(testing::file_contents(file), "not a folder");
}

// The file size limit ends the process while it writes the picture, after the smaller files:
// no folder with part of a project is left under the name asked for.
TEST(NewProject, StoppedHalfWayLeavesNoHalfProject) {
  testing::TempDir dir;
  testing::ProcessOptions limited;
  limited.file_size_limit = 5'000;  // above the settings, the message and the closing screen
  const auto r = testing::run_vgaintro({"new", (dir / "intro").string()}, limited);
  EXPECT_EQ(r.signal, SIGXFSZ) << r.err;
  EXPECT_FALSE(fs::exists(dir / "intro"));
}

}  // namespace
}  // namespace vgaintro::app
