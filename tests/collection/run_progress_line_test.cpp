// The progress line of a long run: silent off a terminal and in its first second, then one line
// rewritten in place that names the command and how far the run has got, cleared at the end.
#include "collection/run_progress_line.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace vgaintro::collection {
namespace {

using std::chrono::seconds;
using std::chrono::steady_clock;

struct ProgressCase {
  const char* name;
  bool terminal;
  steady_clock::duration running_for;
  std::uint64_t target;
  const char* shown;  // "" for nothing at all
};

const ProgressCase kCases[] = {
    {"OffATerminal", false, seconds(5), 4096, ""},
    {"InTheFirstSecond", true, seconds(0), 4096, ""},
    {"TowardsAFrame", true, seconds(2), 4096,
     "\r\033[Kvgaintro: shot: running, retrace 1024 of 4096 (25%)\r\033[K"},
    {"WithoutAKnownEnd", true, seconds(2), 0,
     "\r\033[Kvgaintro: shot: running, retrace 1024\r\033[K"},
};

class RunProgressLineTest : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(RunProgressLineTest, ShowsOnlyWhatIsDue) {
  const ProgressCase& c = GetParam();
  ::testing::internal::CaptureStderr();
  {
    RunProgressLine line("shot", c.terminal, steady_clock::now() - c.running_for);
    const RetraceProgress progress = line.towards(c.target, "running");
    if (progress) progress(1024);
    EXPECT_EQ(static_cast<bool>(progress), c.terminal);
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Table, RunProgressLineTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vgaintro::collection
