// extract never destroys work: a folder that holds files is refused unless --force, the
// project appears whole or not at all (a full disk leaves no half project and no temporary
// name in the message), and new folders are made as mkdir makes them, under the umask.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "image/executable_form.hpp"
#include "image_builder.hpp"
#include "process_runner.hpp"
#include "shell_commands.hpp"
#include "temp_dir.hpp"

namespace vgaintro::authoring {
namespace {

namespace fs = std::filesystem;

class ExtractCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    image_ = (dir_ / "intro.exe").string();
    image::write_executable_file(image_, vgaintro::testing::ImageBuilder().build());
  }
  [[nodiscard]] std::vector<std::string> entries(const fs::path& folder) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    std::ranges::sort(names);
    return names;
  }
  // Runs `script` in a mount namespace of its own, with a file system of `size` (tmpfs's
  // size=) mounted at $2, vgaintro as $0 and the image as $1: nothing outlives the run. Nothing
  // when the machine cannot do that, for the test to skip with `skip_reason_`.
  std::optional<vgaintro::testing::ProcessResult> run_on_small_disk(const std::string& size,
                                                                    const std::string& script) {
    constexpr const char* kUnshare = "/usr/bin/unshare";
    if (!fs::exists(kUnshare)) {
      skip_reason_ = "unshare is not installed";
      return std::nullopt;
    }
    const fs::path disk = dir_ / "disk";
    fs::create_directory(disk);
    auto r = vgaintro::testing::run_process(
        {kUnshare, "-Urm", "/bin/sh", "-c",
         "mount -t tmpfs -o size=" + size + " tmpfs \"$2\" || exit 77\n" + script, VGAINTRO_BINARY,
         image_, disk.string()});
    if (r.status == 77 || r.err.find("unshare:") != std::string::npos) {
      skip_reason_ = "a file system cannot be mounted here: " + r.err;
      return std::nullopt;
    }
    return r;
  }
  vgaintro::testing::TempDir dir_;
  std::string image_;
  std::string skip_reason_;
};

TEST_F(ExtractCommand, AFolderThatHoldsFilesIsRefusedUnlessForced) {
  const fs::path project = dir_ / "project";
  fs::create_directory(project);
  dir_.write("project/intro.toml", "my own work\n");
  dir_.write("project/notes.txt", "keep me\n");
  const auto refused = vgaintro::testing::run_vgaintro({"extract", image_, "-o", project.string()});
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err, "vgaintro: extract: '" + project.string() +
                             "' already holds files; give a new or empty folder, or --force to "
                             "replace the project's files in it\n");
  EXPECT_EQ(vgaintro::testing::file_contents(project / "intro.toml"), "my own work\n");
  EXPECT_EQ(entries(project), (std::vector<std::string>{"intro.toml", "notes.txt"}));

  const auto forced =
      vgaintro::testing::run_vgaintro({"extract", image_, "-o", project.string(), "--force"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_NE(vgaintro::testing::file_contents(project / "intro.toml"), "my own work\n");
  EXPECT_EQ(vgaintro::testing::file_contents(project / "notes.txt"), "keep me\n");
  // Nothing is left beside it.
  EXPECT_EQ(entries(dir_.path()), (std::vector<std::string>{"intro.exe", "project"}));
  const auto rebuilt = vgaintro::testing::run_vgaintro(
      {"build", project.string(), "-o", (dir_ / "again.exe").string()});
  EXPECT_EQ(rebuilt.status, 0) << rebuilt.err;
  EXPECT_EQ(vgaintro::testing::file_contents(dir_ / "again.exe"),
            vgaintro::testing::file_contents(image_));
}

TEST_F(ExtractCommand, AnEmptyOrNewFolderTakesTheProjectAndFollowsTheUmask) {
  fs::create_directory(dir_ / "empty");
  for (const char* name : {"empty", "new/deeper"}) {
    const fs::path project = dir_ / name;
    const auto r = vgaintro::testing::run_process(
        {"/bin/sh", "-c", "umask 027 && exec \"$0\" extract \"$1\" -o \"$2\"", VGAINTRO_BINARY,
         image_, project.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(project / "intro.toml")) << name;
    struct stat status {};
    ASSERT_EQ(::stat(project.c_str(), &status), 0);
    if (std::string(name) != "empty") {
      EXPECT_EQ(status.st_mode & 07777, 0750u) << name;
    }
  }
}

TEST_F(ExtractCommand, RecordingIntoAFolderFollowsTheUmask) {
  const fs::path frames = dir_ / "frames";
  const auto r = vgaintro::testing::run_process(
      {"/bin/sh", "-c",
       "umask 022 && exec \"$0\" record \"$1\" -o \"$2/\" --keys esc@2 --end-seconds 0",
       VGAINTRO_BINARY, image_, frames.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  struct stat status {};
  ASSERT_EQ(::stat(frames.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0755u);
}

// A 12 KB file system, mounted in a mount namespace of the run's own so nothing outlives it.
TEST_F(ExtractCommand, AFullDiskLeavesNoHalfProjectAndNamesNoTemporary) {
  const fs::path disk = dir_ / "disk";
  const auto run =
      run_on_small_disk("12k",
                        "mkdir \"$2/old\" && echo 'my own work' > \"$2/old/intro.toml\"\n"
                        "\"$0\" extract \"$1\" -o \"$2/project\"; echo \"new: $?\"\n"
                        "\"$0\" extract \"$1\" -o \"$2/old\" --force; echo \"forced: $?\"\n"
                        "ls -A \"$2\"; cat \"$2/old/intro.toml\"; ls -A \"$2/old\"\n");
  if (!run) GTEST_SKIP() << skip_reason_;
  const auto& r = *run;
  EXPECT_EQ(r.out, "new: 1\nforced: 1\nold\nmy own work\nintro.toml\n");
  for (const std::string& target : {(disk / "project").string(), (disk / "old").string()}) {
    EXPECT_NE(r.err.find("vgaintro: '" + target + "/"), std::string::npos) << r.err;
  }
  EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("/.project."), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("/.old."), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find(".png."), std::string::npos) << r.err;  // nor the encoder's temporary
}

// An empty folder that cannot be replaced (a mount point here) takes the project all the same.
TEST_F(ExtractCommand, AnEmptyMountPointTakesTheProjectInPlace) {
  const fs::path elsewhere = dir_ / "elsewhere";
  ASSERT_EQ(vgaintro::testing::run_vgaintro({"extract", image_, "-o", elsewhere.string()}).status,
            0);
  std::string listing;
  for (const std::string& name : entries(elsewhere)) listing += name + "\n";
  const auto run = run_on_small_disk("1m",
                                     "\"$0\" extract \"$1\" -o \"$2\"; echo \"status: $?\"\n"
                                     "ls -A \"$2\"\n");
  if (!run) GTEST_SKIP() << skip_reason_;
  const auto& r = *run;
  EXPECT_EQ(r.out, "status: 0\n" + listing) << r.err;
}

}  // namespace
}  // namespace vgaintro::authoring
