// A machine without libarchive: the commands that take many inputs still work on the plain image
// files, say once that archives need the library (naming it and its package under both of
// Debian's names), and end with status 1, the status of a missing feature; a fault of an input
// still makes it 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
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
  std::vector<std::string> arguments;  // ZIP, PLAIN, MISSING and SITE stand for files of the test
  int status;
  const char* listed;  // a line of standard output that the plain image gives, or ""
};

const WithoutLibraryCase kWithoutLibraryCases[] = {
    {"ScanGoesOnWithThePlainImage", {"scan", "ZIP", "PLAIN"}, 1, "PLAIN\texecutable"},
    {"ScanOfAnArchiveAlone", {"scan", "ZIP"}, 1, ""},
    {"ScanJson", {"scan", "--json", "ZIP", "PLAIN"}, 1, "\"path\":\"PLAIN\""},
    {"InspectCheck", {"inspect", "--check", "PLAIN", "ZIP"}, 1, ""},
    {"InspectOfAnEntry", {"inspect", "ZIP:A.EXE"}, 1, ""},
    {"GalleryRenderOnly", {"gallery", "ZIP", "PLAIN", "--render-only", "--cache", "SITE"}, 1, ""},
    {"GalleryOfAnArchiveAlone", {"gallery", "ZIP", "-o", "SITE", "--no-video"}, 1, ""},
    {"PlayOfAnArchive", {"play", "ZIP", "--headless", "--keys", "esc@3"}, 1, ""},
    {"AnInputFaultStillCountsMore", {"scan", "ZIP", "PLAIN", "MISSING"}, 2, "PLAIN\texecutable"},
};

class WithoutLibarchive : public ::testing::TestWithParam<WithoutLibraryCase> {};

// Runs vgaintro in a mount namespace of its own in which every libarchive.so.13 the loader knows
// is an empty file, as on a machine where the package is not installed.
TEST_P(WithoutLibarchive, ArchivesStopWithStatusOneAndTheRestGoesOn) {
  constexpr const char* kUnshare = "/usr/bin/unshare";
  if (!fs::exists(kUnshare)) GTEST_SKIP() << "unshare is not installed";
  const testing::TempDir dir;
  const auto exe = image::to_executable_form(testing::ImageBuilder().build());
  testing::write_zip(dir / "r.zip", {{"A.EXE", exe}});
  const std::string plain = dir.write("plain.exe", std::string(exe.begin(), exe.end())).string();
  const std::vector<std::pair<std::string, std::string>> files = {
      {"ZIP", (dir / "r.zip").string()},
      {"PLAIN", plain},
      {"MISSING", (dir / "missing.exe").string()},
      {"SITE", (dir / "site").string()}};
  // One pass over the text, so that a file's name is never taken for a placeholder.
  const auto substituted = [&files](const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
      const auto file = std::find_if(files.begin(), files.end(), [&](const auto& f) {
        return text.compare(i, f.first.size(), f.first) == 0;
      });
      if (file == files.end()) {
        out += text[i++];
      } else {
        out += file->second;
        i += file->first.size();
      }
    }
    return out;
  };
  std::vector<std::string> argv = {
      kUnshare,
      "-Urm",
      "/bin/sh",
      "-c",
      "PATH=$PATH:/sbin:/usr/sbin\n"
      "libraries=$(ldconfig -p | sed -n 's/.*libarchive\\.so\\.13 .*=> //p')\n"
      "[ -n \"$libraries\" ] || exit 77\n"
      "for library in $libraries; do mount --bind /dev/null \"$library\" || exit 77; done\n"
      "exec \"$0\" \"$@\"",
      VGAINTRO_BINARY};
  for (const std::string& a : GetParam().arguments) argv.push_back(substituted(a));
  const testing::ProcessResult r = testing::run_process(argv);
  if (r.status == kCannotHideTheLibrary || r.err.find("unshare:") != std::string::npos) {
    GTEST_SKIP() << "the library cannot be hidden here: " << r.err;
  }
  EXPECT_EQ(r.status, GetParam().status) << r.err;
  const std::string said = "vgaintro: reading archives needs libarchive.so.13: ";
  const auto at = r.err.find(said);
  ASSERT_NE(at, std::string::npos) << r.err;
  EXPECT_EQ(r.err.find(said, at + 1), std::string::npos) << "said once: " << r.err;
  const std::string line = r.err.substr(at, r.err.find('\n', at) - at);
  EXPECT_NE(line.find("(Debian: libarchive13t64, or libarchive13 before Debian 13)"),
            std::string::npos)
      << line;
  EXPECT_NE(r.out.find(substituted(GetParam().listed)), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Table, WithoutLibarchive, ::testing::ValuesIn(kWithoutLibraryCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vgaintro::collection
