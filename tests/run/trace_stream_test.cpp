// The headless trace as a stream: written in blocks yet whole, to standard output with "-",
// and a write error that ends the run at once, naming the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "device_node.hpp"
#include "run/trace_writer.hpp"
#include "shell_commands.hpp"
#include "temp_dir.hpp"

namespace vgaintro::run {
namespace {

namespace fs = std::filesystem;

using testing::CommandResult;

class TraceStream : public ::testing::Test {
 protected:
  CommandResult vgaintro(const std::string& args) {
    return testing::run_command(std::string(VGAINTRO_BINARY) + " " + args, dir_);
  }
  testing::TempDir scratch_;
  const fs::path& dir_ = scratch_.path();
};

TEST_F(TraceStream, ALongTraceIsWholeAcrossItsBlocks) {
  // 1,200 retrace lines of about 1.6 KB: several blocks.
  const CommandResult r =
      vgaintro("play --headless --max-retraces 1200 --trace " + (dir_ / "t").string());
  ASSERT_EQ(r.status, 3) << r.err;
  const std::string trace = testing::file_contents(dir_ / "t");
  ASSERT_GT(trace.size(), 3 * TraceWriter::kBlockBytes);
  const auto lines = testing::lines_of(trace);
  ASSERT_EQ(lines.size(), 1201u);
  for (std::size_t n = 0; n < 1200; ++n) {
    ASSERT_EQ(lines[n].rfind("{\"retrace\":" + std::to_string(n) + ",", 0), 0u) << n;
    ASSERT_EQ(lines[n].back(), '}') << n;
  }
  EXPECT_EQ(lines.back(), "{\"end\":false,\"stopped\":\"max-retraces\",\"retraces\":1200}");
}

TEST_F(TraceStream, DashWritesTheTraceToStandardOutputInsteadOfThePresentationsBytes) {
  const std::string run = "play --headless --keys esc@60 --trace ";
  const CommandResult to_file = vgaintro(run + (dir_ / "t").string());
  ASSERT_EQ(to_file.status, 0) << to_file.err;
  ASSERT_FALSE(to_file.out.empty());  // the presentation prints on its way out
  const CommandResult to_stdout = vgaintro(run + "-");
  ASSERT_EQ(to_stdout.status, 0) << to_stdout.err;
  EXPECT_EQ(to_stdout.out, testing::file_contents(dir_ / "t"));
  EXPECT_EQ(to_stdout.err, "");
}

struct WriteFault {
  const char* name;
  std::string target;  // relative to the test's directory; "full" is made as the full device
  std::string reason;  // the errno text the message ends with
};

class TraceWriteFault : public TraceStream, public ::testing::WithParamInterface<WriteFault> {};

TEST_P(TraceWriteFault, EndsTheRunAtOnceWithStatusOneNamingTheFile) {
  const WriteFault& f = GetParam();
  fs::create_directories(dir_ / "a_directory");
  fs::path target = dir_ / f.target;
  if (f.target == "full") {
    const auto full = testing::make_device_node(dir_, "full", testing::MemoryDevice::full);
    if (!full.path) GTEST_SKIP() << full.why_not;
    target = *full.path;
  }
  // Esc at retrace 3,000: a run that went on past the fault would print its closing bytes.
  const CommandResult r = vgaintro("play --headless --keys esc@3000 --trace " + target.string());
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind("vgaintro: '" + target.string() + "' cannot be written: " + f.reason, 0),
            0u)
      << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;  // one line
}

INSTANTIATE_TEST_SUITE_P(
    Faults, TraceWriteFault,
    ::testing::Values(WriteFault{"FullDisk", "full", "No space left on device"},
                      WriteFault{"MissingDirectory", "missing/t", "No such file or directory"},
                      WriteFault{"Directory", "a_directory", "Is a directory"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TraceStream, LinesGatheredBeforeAnErrorStillReachTheFile) {
  // A writer dropped without its closing line (an error ended the run) writes what it holds.
  pc::Pc pc;
  {
    TraceWriter writer(dir_ / "t");
    for (std::uint64_t n = 0; n < 5; ++n) writer.retrace(pc, n);
  }
  const auto lines = testing::lines_of(testing::file_contents(dir_ / "t"));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[4], retrace_line(pc, 4));
}

}  // namespace
}  // namespace vgaintro::run
