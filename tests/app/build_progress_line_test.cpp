// A build's line of progress is for a slow one (a large picture): a usual project builds at once
// and leaves a terminal with the build's own words alone.
#include <gtest/gtest.h>

#include <string>

#include "process_runner.hpp"
#include "pseudo_terminal.hpp"
#include "temp_dir.hpp"

namespace vgaintro::app {
namespace {

TEST(BuildProgressLine, AQuickBuildShowsNoneOnATerminal) {
  testing::PseudoTerminal terminal(80);
  if (terminal.slave().empty()) GTEST_SKIP() << "no pseudo-terminal can be opened here";
  const testing::TempDir dir;
  const std::string project = (dir / "intro").string();
  const std::string output = (dir / "intro.exe").string();
  ASSERT_EQ(testing::run_vgaintro({"new", project}).status, 0);
  testing::ProcessOptions options;
  options.stderr_path = terminal.slave();
  const auto r = testing::run_vgaintro({"build", project, "-o", output}, options);
  EXPECT_EQ(r.status, 0);
  // The terminal turns each newline into a carriage return and a newline.
  EXPECT_EQ(terminal.written(), "vgaintro: wrote '" + output + "'\r\n");
}

}  // namespace
}  // namespace vgaintro::app
