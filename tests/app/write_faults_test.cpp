// Output that cannot be written: never a status 0, always one line saying what and why; files
// are whole or not there, and a file that was there survives a failed or killed write.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <string>
#include <vector>

#include "device_node.hpp"
#include "image/executable_form.hpp"
#include "image_builder.hpp"
#include "process_runner.hpp"
#include "shell_commands.hpp"
#include "temp_dir.hpp"

namespace vgaintro::app {
namespace {

namespace fs = std::filesystem;

// Makes the program's output fail in several ways and checks the exit status or signal, the
// message and the state of the files afterwards. FullDisk takes rows from kFullCases, puts real
// paths in place of the words FIXTURE and FULL, and runs each with standard output on a full
// device. ReadOnlyDirectory prepares a locked and an open directory and then runs the program as
// another user. The remaining tests close a pipe early, stop a write with a file size limit, and
// confirm that a successful write replaces the old file.
struct FullCase {
  const char* name;
  std::vector<std::string> arguments;  // FIXTURE: a playable image; FULL: a full device
  const char* message;                 // FULL stands for the device's name
};

// The message column follows the program's wording: a file is named in quotes, standard output
// without them. FULL may stand in both columns, and the test replaces it in both by the same path.
const FullCase kFullCases[] = {
    {"HeadlessOutput", {"play", "FIXTURE", "--headless", "--keys", "esc@3"}, "standard output"},
    {"Inspect", {"inspect", "FIXTURE"}, "standard output"},
    {"InspectJson", {"inspect", "--json"}, "standard output"},
    {"Help", {"--help"}, "standard output"},
    {"CommandHelp", {"play", "--help"}, "standard output"},
    {"Version", {"--version"}, "standard output"},
    {"DemoToStandardOutput", {"demo", "-o", "-"}, "standard output"},
    {"DemoToAFullDevice", {"demo", "-o", "FULL"}, "'FULL'"},
};

class FullDisk : public ::testing::TestWithParam<FullCase> {};

TEST_P(FullDisk, FailsWithStatusOneNamingWhatAndWhy) {
  testing::TempDir dir;
  const testing::DeviceNode full =
      testing::make_device_node(dir.path(), "full", testing::MemoryDevice::full);
  // The device cannot be made everywhere, so its absence skips the test with the reason; the path
  // may be dereferenced only after this check.
  if (!full.path) GTEST_SKIP() << full.why_not;
  // A copy, because GetParam() returns a const row and the words in it are replaced below.
  std::vector<std::string> args = GetParam().arguments;
  for (std::string& a : args) {
    // The image is written only for rows that name it; the others run without a file.
    if (a == "FIXTURE") {
      a = (dir / "fixture.exe").string();
      image::write_executable_file(a, testing::ImageBuilder().build());
    }
    if (a == "FULL") a = full.path->string();
  }
  std::string message = GetParam().message;
  if (const auto at = message.find("FULL"); at != std::string::npos) {
    // Replaces just the four letters, so the quotes around them in the table stay in the expected
    // text.
    message.replace(at, 4, full.path->string());
  }
  testing::ProcessOptions options;
  // Standard output is the full device in every row, also in the one with "-o FULL". That row
  // therefore has to blame the named file and not standard output.
  options.stdout_path = *full.path;
  const auto r = testing::run_vgaintro(args, options);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.err, "vgaintro: " + message +
                       " cannot be written: No space left on device (free some space, or write "
                       "elsewhere)\n");
}

// The name column becomes part of the test's name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Table, FullDisk, ::testing::ValuesIn(kFullCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ClosedPipe, EndsQuietlyAsOtherToolsDo) {
  testing::TempDir dir;
  // The JSON report is far larger than a pipe holds, so the write meets the closed pipe.
  const std::string script = std::string(VGAINTRO_BINARY) + " inspect --json 2>" +
                             (dir / "err").string() + " | head -c 10 >" + (dir / "head").string() +
                             "; echo ${PIPESTATUS[0]}";
  // PIPESTATUS exists in bash and not in a plain sh. It gives the status of the first command of
  // the pipe, where $? would give that of head.
  const auto r = testing::run_process({"/bin/bash", "-c", script});
  // A shell reports a process ended by signal n as 128 + n, so with SIGPIPE as 13 the expected
  // line is 141. An ordinary failure status would not pass.
  EXPECT_EQ(r.out, std::to_string(128 + SIGPIPE) + "\n");
  EXPECT_EQ(testing::file_contents(dir / "err"), "");
}

// The tests run as root, whom permissions never stop; these run the program as nobody.
class ReadOnlyDirectory : public ::testing::Test {
 protected:
  // The order matters: the old file goes into locked_ before the mode 0555 takes away the right to
  // create entries there. Modes are set with chmod and not left to the creation calls, so the
  // umask of the test run cannot change what the other user may do.
  void SetUp() override {
    fs::create_directory(locked_);
    fixture_ = dir_ / "fixture.exe";
    image::write_executable_file(fixture_, testing::ImageBuilder().build());
    ::chmod(fixture_.c_str(), 0644);
    dir_.write("locked/old.exe", "the old file");
    ::chmod(locked_.c_str(), 0555);
    fs::create_directory(open_);
    ::chmod(open_.c_str(), 0777);
    // Only the program runs as this user; the test itself keeps its own rights and can read the
    // directories afterwards.
    nobody_.user = testing::kNobody;
  }
  // Must stay the first member: members are initialised in the order of declaration, and locked_
  // and open_ are computed from dir_.
  testing::TempDir dir_;
  fs::path locked_ = dir_ / "locked";
  fs::path open_ = dir_ / "open";
  fs::path fixture_;
  testing::ProcessOptions nobody_;
};

TEST_F(ReadOnlyDirectory, DemoFailsAndLeavesTheOldFile) {
  const fs::path target = locked_ / "old.exe";
  const auto r = testing::run_vgaintro({"demo", "-o", target.string()}, nobody_);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "vgaintro: '" + target.string() +
                       "' cannot be written: Permission denied (choose a writable place)\n");
  EXPECT_EQ(testing::file_contents(target), "the old file");
  // One entry means old.exe alone, so the failed write left no temporary file next to it.
  EXPECT_EQ(std::distance(fs::directory_iterator(locked_), fs::directory_iterator{}), 1);
}

TEST_F(ReadOnlyDirectory, SnapshotDirectoryIsRefusedBeforeTheRunStarts) {
  // Two ways to fail: a directory that is there but takes no new files, and one that would first
  // have to be created inside it.
  for (const fs::path& snapshots : {locked_, locked_ / "new"}) {
    const auto r =
        testing::run_vgaintro({"play", fixture_.string(), "--headless", "--keys", "esc@3",
                               "--trace", (open_ / "trace.jsonl").string(), "--snapshot-at", "2",
                               "--snapshot-dir", snapshots.string()},
                              nobody_);
    EXPECT_EQ(r.status, 1);
    // The closing quote is not part of the search, so a message that names a file inside the
    // directory passes too.
    EXPECT_NE(r.err.find("'" + snapshots.string()), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Permission denied"), std::string::npos) << r.err;
    // The trace goes to open_, where this user may write, so its absence means that the run never
    // began and not that the trace was refused as well.
    EXPECT_FALSE(fs::exists(open_ / "trace.jsonl")) << "the run started";
  }
}

// A write the kernel stops half way: the file size limit ends the process with SIGXFSZ in the
// middle of writing, as a kill would.
TEST(KilledDuringWrite, LeavesTheOldFileIntact) {
  testing::TempDir dir;
  testing::ProcessOptions limited;
  limited.file_size_limit = 100'000;  // the image files are larger

  const fs::path demo = dir.write("demo.exe", "the old demo");
  const auto r = testing::run_vgaintro({"demo", "-o", demo.string()}, limited);
  // Ending by this signal proves that the limit was really met. Had the program finished or
  // reported an error instead, the check of the old file below would say nothing about an
  // interrupted write.
  EXPECT_EQ(r.signal, SIGXFSZ);
  // Opening the target itself for writing would have cut these few bytes off before the limit was
  // reached, so the new content has to be collected elsewhere first.
  EXPECT_EQ(testing::file_contents(demo), "the old demo");

  fs::create_directory(dir / "snap");
  const fs::path image = dir.write("snap/image.bin", "the old snapshot");
  const auto s = testing::run_vgaintro({"play", "--headless", "--keys", "esc@30", "--snapshot-at",
                                        "end", "--snapshot-dir", (dir / "snap").string()},
                                       limited);
  EXPECT_EQ(s.signal, SIGXFSZ);
  EXPECT_EQ(testing::file_contents(image), "the old snapshot");
  // No file was there under this name before, so after the kill there must be none, not even a
  // partial one.
  EXPECT_FALSE(fs::exists(dir / "snap" / "screen.png"));
}

TEST(CompleteWrites, ReplaceTheOldFileWhole) {
  testing::TempDir dir;
  const fs::path demo = dir.write("demo.exe", "the old demo");
  ASSERT_EQ(testing::run_vgaintro({"demo", "-o", demo.string()}).status, 0);
  // The exact size shows that the new content is complete and that nothing of the old text was
  // kept.
  EXPECT_EQ(fs::file_size(demo), image::kExecutableSize);
  const auto to_stdout = testing::run_vgaintro({"demo", "-o", "-"});
  EXPECT_EQ(to_stdout.status, 0);
  EXPECT_EQ(to_stdout.err, "");
  // Both routes must give the same bytes, which also requires the demo to be built alike on each
  // run.
  EXPECT_EQ(to_stdout.out, testing::file_contents(demo));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 1)
      << "no temporary left behind";
}

}  // namespace
}  // namespace vgaintro::app
