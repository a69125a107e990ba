// Temporaries and the signals that end the process: whatever is being written under a hidden
// name goes with the process, at any moment, and nothing that took its place does. The worst
// moment is right after the temporary is made, before the writer has done anything else with
// it: this program's mkostemp and mkdir (found before the C library's by the linker) raise a
// signal there when asked, as a Ctrl-C delivered on the return from the system call would.
#include "io/removed_on_signal.hpp"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "io/atomic_file.hpp"
#include "io/folder_beside.hpp"
#include "temp_dir.hpp"

namespace {

std::atomic<int> g_signal_once_made{0};

template <typename Function>
Function real_function(const char* name) {
  const auto function = reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
  if (function == nullptr) std::abort();
  return function;
}

void raise_if_asked(int result) {
  if (const int signal_number = g_signal_once_made.load(); result >= 0 && signal_number != 0) {
    ::raise(signal_number);
  }
}

}  // namespace

extern "C" int mkostemp(char* pattern, int flags) {
  static const auto real = real_function<int (*)(char*, int)>("mkostemp");
  const int fd = real(pattern, flags);
  raise_if_asked(fd);
  return fd;
}

extern "C" int mkdir(const char* path, mode_t mode) {
  static const auto real = real_function<int (*)(const char*, mode_t)>("mkdir");
  const int result = real(path, mode);
  raise_if_asked(result);
  return result;
}

namespace vgaintro::io {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  return names;
}

void put(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }

// Runs `body` in a child process that removes temporaries on signals and expects it to end by
// `signal_number`.
void expect_ended_by(int signal_number, const std::function<void()>& body,
                     const std::string& what) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    remove_temporaries_on_signals();
    body();
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number)
      << what << ", signal " << signal_number << ": status " << status;
}

TEST(RemovedOnSignal, ATemporaryHitByASignalTheMomentItIsMadeIsRemoved) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
  };
  const std::vector<Case> cases = {
      {"a file", [](const fs::path& dir) { AtomicFile file(dir / "intro.exe"); }},
      {"a folder", [](const fs::path& dir) { FolderBeingWritten folder(dir / "project"); }},
  };
  for (const Case& c : cases) {
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
      testing::TempDir dir;
      expect_ended_by(
          signal_number,
          [&] {
            g_signal_once_made.store(signal_number);
            c.make(dir.path());
          },
          c.what);
      EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{})
          << c.what << ": signal " << signal_number << " left the temporary behind";
    }
  }
}

TEST(RemovedOnSignal, AFolderBeingWrittenGoesWithEverythingInItAndOneInPlaceStays) {
  testing::TempDir dir;
  expect_ended_by(
      SIGTERM,
      [&] {
        FolderBeingWritten placed(dir / "placed");
        put(placed.path() / "intro.toml", "[intro]\n");
        fs::rename(placed.path(), dir / "placed");
        placed.took_its_place();

        FolderBeingWritten folder(dir / "project");
        put(folder.path() / "intro.toml", "[intro]\n");
        fs::create_directories(folder.path() / "fonts" / "big" / "bold");
        put(folder.path() / "fonts" / "big" / "bold" / "f.bdf", "STARTFONT 2.1\n");
        put(folder.path() / "fonts" / "a.png", "png");
        for (int i = 0; i < 300; ++i) put(folder.path() / ("frame" + std::to_string(i)), "x");
        ::symlink("/", (folder.path() / "root").c_str());
        AtomicFile open_inside(folder.path() / "picture.png");
        open_inside.write(std::string_view("partial"));
        ::raise(SIGTERM);
      },
      "a folder with files, folders and a link");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"placed"});
  EXPECT_EQ(names_in(dir / "placed"), std::vector<std::string>{"intro.toml"});
}

}  // namespace
}  // namespace vgaintro::io
