// A machine without libarchive: the commands that take many inputs still work on the plain image
// files, say once that archives need the library (naming it and its package under both of
// Debian's names), and end with status 1, the status of a missing feature; a fault of an input
// still makes it 2. Without the video libraries, only videos stop, and the advice says how to do
// without them in each command that makes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "image/executable_form.hpp"
#include "image_builder.hpp"
#include "process_runner.hpp"
#include "temp_dir.hpp"
#include "zip_fixtures.hpp"

namespace vgaintro::collection {
namespace {

namespace fs = std::filesystem;

constexpr int kCannotHideTheLibrary = 77;

struct WithoutLibraryCase {
  const char* name;
  std::vector<std::string> arguments;  // as WithoutALibrary's placeholders
  int status;
  const char* listed;  // a line of standard output that the plain image gives, or ""
};

const WithoutLibraryCase kWithoutLibraryCases[] = {
    {"ScanGoesOnWithThePlainImage", {"scan", "ZIP", "PLAIN"}, 1, "PLAIN\texecutable"},
    {"ScanOfAnArchiveAlone", {"scan", "ZIP"}, 1, ""},
    {"ScanJson", {"scan", "--json", "ZIP", "PLAIN"}, 1, "\"path\":\"PLAIN\""},
    {"InspectCheck", {"inspect", "--check", "PLAIN", "ZIP"}, 1, ""},
    {"InspectOfAnEntry", {"inspect", "ZIP:A.EXE"}, 1, ""},
    {"GalleryRenderOnly", {"gallery", "ZIP", "PLAIN", "--render-only", "--cache", "OUT"}, 1, ""},
    {"GalleryOfAnArchiveAlone", {"gallery", "ZIP", "-o", "OUT", "--no-video"}, 1, ""},
    {"PlayOfAnArchive", {"play", "ZIP", "--headless", "--keys", "esc@3"}, 1, ""},
    {"AnInputFaultStillCountsMore", {"scan", "ZIP", "PLAIN", "MISSING"}, 2, "PLAIN\texecutable"},
};

// The test's files: a.exe (an intro), r.zip (holding it as A.EXE); ZIP, PLAIN, MISSING (a
// file that is not there) and OUT (a folder not yet made) stand for them in a command line.
class WithoutALibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto exe = image::to_executable_form(testing::ImageBuilder().build());
    testing::write_zip(dir_ / "r.zip", {{"A.EXE", exe}});
    files_ = {{"ZIP", (dir_ / "r.zip").string()},
              {"PLAIN", dir_.write("a.exe", std::string(exe.begin(), exe.end())).string()},
              {"MISSING", (dir_ / "missing.exe").string()},
              {"OUT", (dir_ / "out").string()}};
  }
  // One pass over the text, so that a file's name is never taken for a placeholder.
  [[nodiscard]] std::string substituted(const std::string& text) const {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
      const auto file = std::find_if(files_.begin(), files_.end(), [&](const auto& f) {
        return text.compare(i, f.first.size(), f.first) == 0;
      });
      if (file == files_.end()) {
        out += text[i++];
      } else {
        out += file->second;
        i += file->first.size();
      }
    }
    return out;
  }
  // Runs vgaintro with `arguments` in a mount namespace of its own in which every library the
  // loader knows by a name that `soname` (an extended regular expression) matches is an empty
  // file, as on a machine where its package is not installed. Nothing when that cannot be done
  // here, for the test to skip with `skip_reason_`.
  std::optional<testing::ProcessResult> run_without(const std::string& soname,
                                                    const std::vector<std::string>& arguments) {
    constexpr const char* kUnshare = "/usr/bin/unshare";
    if (!fs::exists(kUnshare)) {
      skip_reason_ = "unshare is not installed";
      return std::nullopt;
    }
    std::vector<std::string> argv = {
        kUnshare,
        "-Urm",
        "/bin/sh",
        "-c",
        "PATH=$PATH:/sbin:/usr/sbin\n"
        "libraries=$(ldconfig -p | sed -En 's/.*\\b(" +
            soname +
            ") .*=> //p')\n"
            "[ -n \"$libraries\" ] || exit 77\n"
            "for library in $libraries; do mount --bind /dev/null \"$library\" || exit 77; done\n"
            "exec \"$0\" \"$@\"",
        VGAINTRO_BINARY};
    for (const std::string& a : arguments) argv.push_back(substituted(a));
    testing::ProcessResult r = testing::run_process(argv);
    if (r.status == kCannotHideTheLibrary || r.err.find("unshare:") != std::string::npos) {
      skip_reason_ = "the library cannot be hidden here: " + r.err;
      return std::nullopt;
    }
    return r;
  }
  testing::TempDir dir_;
  std::vector<std::pair<std::string, std::string>> files_;
  std::string skip_reason_;
};

class WithoutLibarchive : public WithoutALibrary,
                          public ::testing::WithParamInterface<WithoutLibraryCase> {};

TEST_P(WithoutLibarchive, ArchivesStopWithStatusOneAndTheRestGoesOn) {
  const auto r = run_without("libarchive\\.so\\.13", GetParam().arguments);
  if (!r) GTEST_SKIP() << skip_reason_;
  EXPECT_EQ(r->status, GetParam().status) << r->err;
  const std::string said = "vgaintro: reading archives needs libarchive.so.13: ";
  const auto at = r->err.find(said);
  ASSERT_NE(at, std::string::npos) << r->err;
  EXPECT_EQ(r->err.find(said, at + 1), std::string::npos) << "said once: " << r->err;
  const std::string line = r->err.substr(at, r->err.find('\n', at) - at);
  EXPECT_NE(line.find("(Debian: libarchive13t64, or libarchive13 before Debian 13)"),
            std::string::npos)
      << line;
  EXPECT_NE(r->out.find(substituted(GetParam().listed)), std::string::npos) << r->out;
}

INSTANTIATE_TEST_SUITE_P(Table, WithoutLibarchive, ::testing::ValuesIn(kWithoutLibraryCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct WithoutVideoCase {
  const char* name;
  std::vector<std::string> arguments;
  int status;
  bool said;  // whether the missing video libraries are said
};

const WithoutVideoCase kWithoutVideoCases[] = {
    {"RecordOfMany",
     {"record", "PLAIN", "PLAIN", "--length", "0", "--end-seconds", "0", "-o", "OUT/{name}.mp4"},
     1,
     true},
    {"RecordToGif",
     {"record", "PLAIN", "--length", "0", "--end-seconds", "0", "--size", "32x20", "-o",
      "OUT/{name}.gif"},
     0,
     false},
    {"Gallery", {"gallery", "PLAIN", "-o", "OUT"}, 1, true},
    {"GalleryWithoutVideos", {"gallery", "PLAIN", "-o", "OUT", "--no-video"}, 0, false},
};

class WithoutVideoLibraries : public WithoutALibrary,
                              public ::testing::WithParamInterface<WithoutVideoCase> {};

// The advice fits both commands that make videos: record has other formats, gallery --no-video.
TEST_P(WithoutVideoLibraries, OnlyVideosStopAndTheAdviceNamesTheWayWithoutThem) {
  const auto r = run_without("libavformat\\.so\\.[0-9]+", GetParam().arguments);
  if (!r) GTEST_SKIP() << skip_reason_;
  EXPECT_EQ(r->status, GetParam().status) << r->err;
  const auto at = r->err.find("video recording needs libavformat.so.");
  if (!GetParam().said) {
    EXPECT_EQ(at, std::string::npos) << r->err;
    return;
  }
  ASSERT_NE(at, std::string::npos) << r->err;
  EXPECT_EQ(r->err.find("video recording needs", at + 1), std::string::npos)
      << "said once: " << r->err;
  const std::string line = r->err.substr(at, r->err.find('\n', at) - at);
  EXPECT_NE(line.find("install FFmpeg's libraries (Debian: libavformat"), std::string::npos)
      << line;
  EXPECT_NE(line.find("record to GIF or PNG frames"), std::string::npos) << line;
  EXPECT_NE(line.find("gallery --no-video"), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(Table, WithoutVideoLibraries, ::testing::ValuesIn(kWithoutVideoCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vgaintro::collection
