// Many intros through one -o template: each gets a file of its own, also when a numbered name
// ("A-2") is the plain name of another input.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "image/executable_form.hpp"
#include "image_builder.hpp"
#include "process_runner.hpp"
#include "temp_dir.hpp"

namespace vgaintro::app {
namespace {

TEST(OutputNames, ANumberedNameNeverMeetsAnotherInputsName) {
  struct Case {
    std::vector<std::string> entries;
    // Byte order puts '-' before '.', so "A-2-2.png" precedes "A-2.png", and that precedes
    // "A.png".
    std::vector<std::string> written;  // sorted
  };
  // The last two cases give the same three inputs in another order: with A-2.EXE first, "A-2" is
  // already taken and the second A becomes "A-3".
  const std::vector<Case> cases = {
      {{"A.EXE", "sub/A.EXE", "B.EXE"}, {"A-2.png", "A.png", "B.png"}},
      {{"A.EXE", "sub/A.EXE", "A-2.EXE"}, {"A-2-2.png", "A-2.png", "A.png"}},
      {{"A-2.EXE", "A.EXE", "sub/A.EXE"}, {"A-2.png", "A-3.png", "A.png"}},
  };
  const auto exe = image::to_executable_form(testing::ImageBuilder().build());
  for (const Case& c : cases) {
    const testing::TempDir dir;
    std::filesystem::create_directory(dir / "sub");
    std::vector<std::string> line = {"shot"};
    for (const std::string& entry : c.entries) {
      line.push_back(dir.write(entry, std::string(exe.begin(), exe.end())).string());
    }
    // The test makes no "out" folder, so the command must create it.
    line.insert(line.end(), {"--at", "5", "--size", "32x24", "-o",
                             (dir.path() / "out" / "{name}.png").string()});
    const auto r = testing::run_vgaintro(line);
    // Stops here on failure, as directory_iterator throws when "out" is missing.
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> written;
    for (const auto& e : std::filesystem::directory_iterator(dir.path() / "out")) {
      written.push_back(e.path().filename().string());
    }
    // Directory iteration has no specified order.
    std::sort(written.begin(), written.end());
    // The third entry differs in every case, so it tells which one failed.
    EXPECT_EQ(written, c.written) << c.entries[2];
  }
}

}  // namespace
}  // namespace vgaintro::app
