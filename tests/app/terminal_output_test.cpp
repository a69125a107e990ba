// The bytes of an image or a picture are never written to a terminal (they would garble it):
// `-o -` with standard output on a terminal is refused, naming what to do instead.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process_runner.hpp"
#include "pseudo_terminal.hpp"
#include "temp_dir.hpp"

namespace vgaintro::app {
namespace {

const std::vector<std::vector<std::string>> kBinaryOutputs = {
    {"demo", "-o", "-"},
    {"build", "PROJECT", "-o", "-"},
    {"build", "PROJECT", "--raw", "-o", "-"},
    {"shot", "-o", "-"},
};

TEST(BinaryToTerminal, IsRefusedAndNothingReachesTheTerminal) {
  testing::PseudoTerminal terminal;
  if (terminal.slave().empty()) GTEST_SKIP() << "no pseudo-terminal can be opened here";
  testing::TempDir dir;
  const std::string project = (dir / "intro").string();
  ASSERT_EQ(testing::run_vgaintro({"new", project}).status, 0);
  for (std::vector<std::string> args : kBinaryOutputs) {
    for (std::string& a : args) {
      if (a == "PROJECT") a = project;
    }
    testing::ProcessOptions options;
    options.stdout_path = terminal.slave();
    const auto r = testing::run_vgaintro(args, options);
    EXPECT_EQ(r.status, 1) << args[0] << ": " << r.err;
    EXPECT_NE(r.err.find("vgaintro: standard output is a terminal"), std::string::npos) << r.err;
    EXPECT_EQ(terminal.written(), "") << args[0];
  }
}

}  // namespace
}  // namespace vgaintro::app
