/*
 * Drives AtomicFile and write_file against a scratch directory on the real file system and judges
 * them by what is left there: the target's content, its mode and the list of names. The fixture
 * makes that directory before a test and removes it afterwards. Cases that need another user id or
 * a fatal signal run the writer in a forked child, and the parent reads the outcome from the wait
 * status and the directory they share.
 */
#include "io/atomic_file.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "device_node.hpp"
#include "io/removed_on_signal.hpp"
#include "shell_commands.hpp"

namespace vgaintro::io {
namespace {

namespace fs = std::filesystem;
using testing::file_contents;

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time apart, and the test name keeps
    // the tests of one program apart.
    dir_ = fs::temp_directory_path() /
           ("vgaintro-atomic-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    // A parameterised test's name contains a slash, so the path can be two levels deep and needs
    // the plural form, which makes the parents too.
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // Removing entries needs write and search permission on the directory itself, so the owner's
    // are put back first.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }
  // The stream is a temporary: it closes at the end of the statement, so the text is in the file
  // when this returns.
  void put(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }
  // Every name in the directory: a leftover temporary shows up here.
  std::vector<std::string> names() const {
    std::vector<std::string> result;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      result.push_back(entry.path().filename().string());
    }
    // Directory iteration has no set order; sorting lets the tests compare whole lists.
    std::sort(result.begin(), result.end());
    return result;
  }
  fs::path dir_;
};

TEST_F(AtomicFileTest, ReplacesTheTargetOnlyOnCommitAndKeepsItsPermissions) {
  const fs::path target = dir_ / "intro.exe";
  put(target, "old");
  // Mode 0640 differs from the 0600 that mkostemp gives a new file, so a replacement that kept the
  // temporary's own mode would fail below.
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  {
    AtomicFile file(target);
    file.write(std::string_view("new "));
    file.write(std::string_view("content"));
    EXPECT_EQ(file_contents(target), "old");  // not yet
    file.commit();
  }
  EXPECT_EQ(file_contents(target), "new content");
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(names(), std::vector<std::string>{"intro.exe"});
}

TEST_F(AtomicFileTest, AWriterDroppedWithoutCommitLeavesTheOldFileAndNoTemporary) {
  const fs::path target = dir_ / "intro.exe";
  put(target, "old");
  {
    // The inner block ends the writer's life before the checks; its destructor is what has to
    // clean up here.
    AtomicFile file(target);
    file.write(std::string_view("half a fi"));
  }
  EXPECT_EQ(file_contents(target), "old");
  EXPECT_EQ(names(), std::vector<std::string>{"intro.exe"});
}

struct WriteFault {
  const char* name;
  std::string target;  // relative to the test directory; "full" is made as the full device
  std::string message_part;
};

class AtomicFileFaultTest : public AtomicFileTest,
                            public ::testing::WithParamInterface<WriteFault> {};

// The child reports by exit code: 0 for a WriteError with the path and the expected reason, 1 for
// no error, 2 for a wrong message, 3 when root could not be given up. Leaving through _exit keeps
// it from running the rest of the test program.
TEST_P(AtomicFileFaultTest, FailsNamingTheFileAndTheReason) {
  const WriteFault& fault = GetParam();
  fs::create_directories(dir_ / "sub");
  fs::create_directories(dir_ / "locked");
  std::ofstream(dir_ / "plain") << "a file, not a folder";
  fs::permissions(dir_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  fs::path target = dir_ / fault.target;
  if (fault.target == "full") {
    const testing::DeviceNode full =
        testing::make_device_node(dir_, "full", testing::MemoryDevice::full);
    if (!full.path) GTEST_SKIP() << full.why_not;
    target = *full.path;
  }
  // Root writes into read-only directories: the write runs in a child that gives up root.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::geteuid() == 0 && ::setuid(65534) != 0) ::_exit(3);
    try {
      write_file(target, std::vector<std::uint8_t>(100000, 0x5A));
      std::fprintf(stderr, "no error for %s\n", target.c_str());
      ::_exit(1);
    } catch (const WriteError& e) {
      const std::string message = e.what();
      const bool ok = message.find(target.string()) != std::string::npos &&
                      message.find(fault.message_part) != std::string::npos;
      if (!ok) std::fprintf(stderr, "message: %s\n", message.c_str());
      ::_exit(ok ? 0 : 2);
    }
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  // A refused write must not leave a temporary in the target's folder either.
  EXPECT_TRUE(fs::is_empty(dir_ / "locked"));
}

// The last argument turns each case's name into the test's suffix, so names must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Faults, AtomicFileFaultTest,
    ::testing::Values(WriteFault{"full_disk", "full", "No space left on device"},
                      WriteFault{"read_only_directory", "locked/intro.exe", "Permission denied"},
                      WriteFault{"missing_directory", "nowhere/intro.exe",
                                 "No such file or directory (the folder '"},
                      WriteFault{"path_through_a_file", "plain/intro.exe",
                                 "(a part of its path is not a folder)"},
                      WriteFault{"directory_target", "sub", "is a directory"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AtomicFileTest, WritesDevicesInPlaceInsteadOfReplacingThem) {
  const testing::DeviceNode null =
      testing::make_device_node(dir_, "null", testing::MemoryDevice::null);
  if (!null.path) GTEST_SKIP() << null.why_not;
  write_file(*null.path, std::vector<std::uint8_t>(10, 1));
  struct stat st {};
  ASSERT_EQ(::stat(null.path->c_str(), &st), 0);
  // A rename over the node would have left a regular file under this name.
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  EXPECT_EQ(names(), std::vector<std::string>{"null"});  // no temporary beside it
}

TEST_F(AtomicFileTest, AnEmptyNameIsRefused) { EXPECT_THROW(AtomicFile(fs::path()), WriteError); }

// A writer stopped by a signal in the middle of its file: the handler removes the temporary,
// and a SIGKILL (which no handler sees) still cannot touch the old file.
TEST_F(AtomicFileTest, ASignalDuringTheWriteLeavesTheOldFileWhole) {
  const fs::path target = dir_ / "intro.exe";
  for (const int signal_number : {SIGTERM, SIGKILL}) {
    put(target, "old");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The handler has to be in place before the temporary exists, or an early signal would leave
      // it behind.
      remove_temporaries_on_signals();
      AtomicFile file(target);
      file.write(std::string_view("partial"));
      // Staying here keeps the destructor from running, so only the handler can remove the
      // temporary. The loop is needed because pause returns after a handled signal.
      for (;;) ::pause();
    }
    // Wait until the child's temporary exists, then stop it; bounded at ten seconds, for a
    // loaded machine (a sanitized child may take a while to start).
    for (int i = 0; i < 5000 && names().size() < 2; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Two names are the target and the temporary. The second appears at creation, so the signal
    // may land before or after the write of "partial"; the old file must survive both.
    ASSERT_EQ(names().size(), 2u);
    ::kill(child, signal_number);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The child must die of the signal itself: a handler that cleaned up and then exited normally
    // would fail here.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), signal_number);
    EXPECT_EQ(file_contents(target), "old");
    if (signal_number != SIGKILL) {
      EXPECT_EQ(names(), std::vector<std::string>{"intro.exe"});
    }
    for (const auto& name : names()) {
      if (name != "intro.exe") fs::remove(dir_ / name);
    }
  }
}

}  // namespace
}  // namespace vgaintro::io
