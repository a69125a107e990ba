// A signal at the worst moment for a temporary file: right after the file is created, before
// the writer has done anything else with it. This program's mkostemp (found before the C
// library's by the linker) raises the signal there when asked, the way a Ctrl-C delivered on
// the return from the creating system call would.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "io/atomic_file.hpp"
#include "temp_dir.hpp"

namespace {

std::atomic<int> g_signal_once_created{0};

}  // namespace

extern "C" int mkostemp(char* pattern, int flags) {
  using Real = int (*)(char*, int);
  static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "mkostemp"));
  if (real == nullptr) std::abort();
  const int fd = real(pattern, flags);
  if (const int signal_number = g_signal_once_created.load(); fd >= 0 && signal_number != 0) {
    ::raise(signal_number);
  }
  return fd;
}

namespace vgaintro::io {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  return names;
}

TEST(AtomicFileSignal, ASignalRightAfterTheTemporaryIsCreatedStillRemovesIt) {
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    testing::TempDir dir;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      remove_temporaries_on_signals();
      g_signal_once_created.store(signal_number);
      AtomicFile file(dir / "intro.exe");
      ::_exit(0);  // not reached: the signal ends the process once the file is known
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number)
        << "signal " << signal_number << ": status " << status;
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{})
        << "signal " << signal_number << " left the temporary behind";
  }
}

}  // namespace
}  // namespace vgaintro::io
