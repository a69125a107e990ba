// One rule for the folder of every file a command writes: a folder written out in the name must
// exist, and one that does not (or is a file) is refused before any work, by every command in the
// same words; the folders of names made from a {name} template are made as each file is written,
// and one that cannot be made is said as the project says its other faults, while the batch goes
// on with the other files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "image/executable_form.hpp"
#include "image_builder.hpp"
#include "process_runner.hpp"
#include "shell_commands.hpp"
#include "temp_dir.hpp"

namespace vgaintro::app {
namespace {

namespace fs = std::filesystem;

// The test folder holds a.exe and b.exe (intros), p/ (a project from 'vgaintro new'), a file
// named 'file' and locked/, a folder that only root may write into. "@NAME" is NAME in it.
class OutputFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto exe = image::to_executable_form(testing::ImageBuilder().build());
    for (const char* name : {"a.exe", "b.exe"}) {
      ::chmod(dir_.write(name, std::string(exe.begin(), exe.end())).c_str(), 0644);
    }
    ASSERT_EQ(testing::run_vgaintro({"new", (dir_ / "p").string()}).status, 0);
    dir_.write("file", "not a folder\n");
    fs::create_directory(dir_ / "locked");
    ::chmod((dir_ / "locked").c_str(), 0555);
  }
  [[nodiscard]] std::vector<std::string> resolved(const std::vector<std::string>& line) const {
    std::vector<std::string> out;
    for (const std::string& a : line) {
      out.push_back(a.starts_with("@") ? (dir_ / a.substr(1)).string() : a);
    }
    return out;
  }
  [[nodiscard]] std::string at(const std::string& name) const { return (dir_ / name).string(); }
  testing::TempDir dir_;
};

struct FixedFolderCase {
  const char* name;
  std::vector<std::string> arguments;
  const char* target;  // the name the message gives, in the test folder
  const char* reason;  // what follows "cannot be written: "; FOLDER is the folder's own name
};

constexpr const char* kMissing =
    "No such file or directory (the folder 'FOLDER' does not exist; make it first, or write "
    "elsewhere)";

const FixedFolderCase kFixedFolderCases[] = {
    {"Demo", {"demo", "-o", "@missing/demo.exe"}, "missing/demo.exe", kMissing},
    {"Build", {"build", "@p", "-o", "@missing/intro.exe"}, "missing/intro.exe", kMissing},
    {"Shot", {"shot", "@a.exe", "--at", "5", "-o", "@missing/a.png"}, "missing/a.png", kMissing},
    {"ShotInAFolderBelowAMissingOne",
     {"shot", "@a.exe", "--at", "5", "-o", "@missing/deeper/a.png"},
     "missing/deeper/a.png",
     kMissing},
    {"Record",
     {"record", "@a.exe", "--length", "0", "--end-seconds", "0", "-o", "@missing/a.gif"},
     "missing/a.gif",
     kMissing},
    {"RecordFrames",
     {"record", "@a.exe", "--length", "0", "--end-seconds", "0", "-o", "@missing/frames/"},
     "missing/frames",
     kMissing},
    {"InspectPalette",
     {"inspect", "@a.exe", "--palette", "@missing/p.png"},
     "missing/p.png",
     kMissing},
    {"HeadlessTrace",
     {"play", "@a.exe", "--headless", "--keys", "esc@2", "--trace", "@missing/t.jsonl"},
     "missing/t.jsonl",
     kMissing},
    {"ShotIntoAFile",
     {"shot", "@a.exe", "--at", "5", "-o", "@file/a.png"},
     "file/a.png",
     "Not a directory (a part of its path is not a folder)"},
    {"BuildIntoAFile",
     {"build", "@p", "-o", "@file/intro.exe"},
     "file/intro.exe",
     "Not a directory (a part of its path is not a folder)"},
};

class FixedOutputFolder : public OutputFolders,
                          public ::testing::WithParamInterface<FixedFolderCase> {};

TEST_P(FixedOutputFolder, IsRefusedBeforeAnyWorkInTheWordsOfAFailedWrite) {
  const FixedFolderCase& c = GetParam();
  const auto r = testing::run_vgaintro(resolved(c.arguments));
  const std::string target = at(c.target);
  std::string reason = c.reason;
  if (const auto folder = reason.find("FOLDER"); folder != std::string::npos) {
    reason.replace(folder, 6, fs::path(target).parent_path().string());
  }
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "vgaintro: '" + target + "' cannot be written: " + reason + "\n");
  EXPECT_EQ(r.out, "") << "worked before it refused";
  EXPECT_FALSE(fs::exists(dir_ / "missing")) << "the folder was made";
}

INSTANTIATE_TEST_SUITE_P(Table, FixedOutputFolder, ::testing::ValuesIn(kFixedFolderCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct TemplateFolderCase {
  const char* name;
  std::vector<std::string> arguments;
  std::vector<std::string> written;  // in the test folder
};

const TemplateFolderCase kTemplateFolderCases[] = {
    {"ShotOfMany",
     {"shot", "@a.exe", "@b.exe", "--at", "5", "--size", "32x24", "-o", "@out/sub/{name}.png"},
     {"out/sub/a.png", "out/sub/b.png"}},
    {"ShotOfOne",
     {"shot", "@a.exe", "--at", "5", "--size", "32x24", "-o", "@out/{name}/poster.png"},
     {"out/a/poster.png"}},
    {"RecordOfMany",
     {"record", "@a.exe", "@b.exe", "--length", "0", "--end-seconds", "0", "--size", "32x20", "-o",
      "@out/{name}.gif"},
     {"out/a.gif", "out/b.gif"}},
    {"RecordOfOne",
     {"record", "@a.exe", "--length", "0", "--end-seconds", "0", "--size", "32x20", "-o",
      "@out/sub/{name}.gif"},
     {"out/sub/a.gif"}},
};

class TemplateOutputFolder : public OutputFolders,
                             public ::testing::WithParamInterface<TemplateFolderCase> {};

TEST_P(TemplateOutputFolder, IsMadeAsEachFileIsWritten) {
  const auto r = testing::run_vgaintro(resolved(GetParam().arguments));
  EXPECT_EQ(r.status, 0) << r.err;
  for (const std::string& file : GetParam().written) {
    EXPECT_TRUE(fs::is_regular_file(dir_ / file)) << file << " missing: " << r.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, TemplateOutputFolder, ::testing::ValuesIn(kTemplateFolderCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct UnmadeFolderCase {
  const char* name;
  std::vector<std::string> arguments;
  const char* folder;  // the folder that cannot be made, in the test folder
  const char* reason;  // FILE is the part of its path that is a file
  bool as_nobody;
};

const UnmadeFolderCase kUnmadeFolderCases[] = {
    {"ShotBelowAFile",
     {"shot", "@a.exe", "@b.exe", "--at", "5", "--size", "32x24", "-o", "@file/sub/{name}.png"},
     "file/sub",
     "'FILE' is a file, not a folder (rename it, or write elsewhere)",
     false},
    {"RecordBelowAFile",
     {"record", "@a.exe", "@b.exe", "--length", "0", "--end-seconds", "0", "--size", "32x20", "-o",
      "@file/{name}/v.gif"},
     "file/a",
     "'FILE' is a file, not a folder (rename it, or write elsewhere)",
     false},
    {"ShotInALockedFolder",
     {"shot", "@a.exe", "@b.exe", "--at", "5", "--size", "32x24", "-o", "@locked/sub/{name}.png"},
     "locked/sub",
     "Permission denied (choose a writable place)",
     true},
    {"RecordInALockedFolder",
     {"record", "@a.exe", "@b.exe", "--length", "0", "--end-seconds", "0", "--size", "32x20", "-o",
      "@locked/{name}/v.gif"},
     "locked/a",
     "Permission denied (choose a writable place)",
     true},
};

class UnmadeOutputFolder : public OutputFolders,
                           public ::testing::WithParamInterface<UnmadeFolderCase> {};

TEST_P(UnmadeOutputFolder, IsSaidWithItsReasonAndStatusOne) {
  const UnmadeFolderCase& c = GetParam();
  testing::ProcessOptions options;
  if (c.as_nobody) options.user = testing::kNobody;
  const auto r = testing::run_vgaintro(resolved(c.arguments), options);
  std::string reason = c.reason;
  if (const auto file = reason.find("FILE"); file != std::string::npos) {
    reason.replace(file, 4, at("file"));
  }
  const std::string said = "vgaintro: the folder '" + at(c.folder) + "' cannot be made: " + reason;
  EXPECT_EQ(r.status, 1);
  const std::vector<std::string> lines = testing::lines_of(r.err);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), said) << r.err;
  EXPECT_EQ(r.err.find("filesystem error"), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Table, UnmadeOutputFolder, ::testing::ValuesIn(kUnmadeFolderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// out/a is a file where a's folder should be: a's shot fails, b's is written all the same.
TEST_F(OutputFolders, AFolderThatCannotBeMadeStopsOnlyItsOwnFile) {
  fs::create_directory(dir_ / "out");
  dir_.write("out/a", "in the way\n");
  const auto r = testing::run_vgaintro(resolved({"shot", "@a.exe", "@b.exe", "--at", "5", "--size",
                                                 "32x24", "-o", "@out/{name}/poster.png"}));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "vgaintro: the folder '" + at("out/a") + "' cannot be made: '" + at("out/a") +
                       "' is a file, not a folder (rename it, or write elsewhere)\n");
  EXPECT_TRUE(fs::is_regular_file(dir_ / "out/b/poster.png"));
}

// The gallery's cache holds a file where an intro's folder goes: the intro is said as not
// rendered (by the name the site gives it), naming that folder and why, not in the file system
// library's words.
TEST_F(OutputFolders, AGalleryEntryFolderThatIsAFileIsSaidAsSuch) {
  const auto scanned = testing::run_vgaintro({"scan", "--json", at("a.exe")});
  ASSERT_EQ(scanned.status, 0) << scanned.err;
  const std::string sha256 = nlohmann::json::parse(scanned.out).at("sha256");
  fs::create_directory(dir_ / "cache");
  const std::string entry = dir_.write("cache/" + sha256, "in the way\n").string();
  const auto r = testing::run_vgaintro(
      {"gallery", at("a.exe"), "--render-only", "--cache", at("cache"), "--no-video"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(testing::lines_of(r.err).front(),
            "vgaintro: 'a.exe' cannot be rendered: the folder '" + entry + "' cannot be made: '" +
                entry + "' is a file, not a folder (rename it, or write elsewhere)")
      << r.err;
}

}  // namespace
}  // namespace vgaintro::app
