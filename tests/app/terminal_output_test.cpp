// The bytes of an image or a picture are never written to a terminal (they would garble it):
// `-o -` with standard output on a terminal is refused, naming what to do instead.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "process_runner.hpp"
#include "temp_dir.hpp"

namespace vgaintro::app {
namespace {

// A pseudo-terminal for the child's standard output; its master side, to see what arrived.
class PseudoTerminal {
 public:
  PseudoTerminal() : master_(::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK)) {
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    if (const char* name = ::ptsname(master_)) slave_ = name;
  }
  ~PseudoTerminal() {
    if (master_ >= 0) ::close(master_);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  [[nodiscard]] const std::string& slave() const { return slave_; }
  // What the child wrote to the terminal (nothing waits: the child has ended).
  std::string written() const {
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(master_, buffer, sizeof buffer)) > 0;) out.append(buffer, n);
    return out;
  }

 private:
  int master_;
  std::string slave_;
};

const std::vector<std::vector<std::string>> kBinaryOutputs = {
    {"demo", "-o", "-"},
    {"build", "PROJECT", "-o", "-"},
    {"build", "PROJECT", "--raw", "-o", "-"},
    {"shot", "-o", "-"},
};

TEST(BinaryToTerminal, IsRefusedAndNothingReachesTheTerminal) {
  PseudoTerminal terminal;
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
