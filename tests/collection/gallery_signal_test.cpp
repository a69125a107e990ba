// Ctrl-C while the gallery records an intro's videos: the gallery ends by the signal and the site
// stays as it was, rather than being written again without the intros not yet rendered.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "process_runner.hpp"
#include "shell_commands.hpp"
#include "temp_dir.hpp"

namespace vgaintro::collection {
namespace {

namespace fs = std::filesystem;

// Whether the temporary of an intro's video being recorded lies in a folder below `site`.
bool recording_under_way(const fs::path& site) {
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(site, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.starts_with(".intro.mp4.")) return true;
  }
  return false;
}

TEST(GallerySignal, StopsTheGalleryAndLeavesTheSiteAsItWas) {
  testing::TempDir dir;
  const fs::path intro = dir / "intro.exe";
  ASSERT_EQ(testing::run_vgaintro({"demo", "-o", intro.string()}).status, 0);
  const fs::path site = dir / "site";
  // A site without videos first; the run with videos renders the intro again.
  ASSERT_EQ(
      testing::run_vgaintro({"gallery", intro.string(), "-o", site.string(), "--no-video"}).status,
      0);
  const std::string index = testing::file_contents(site / "index.html");

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::execl(VGAINTRO_BINARY, VGAINTRO_BINARY, "gallery", intro.c_str(), "-o", site.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!recording_under_way(site) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ::kill(child, SIGINT);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "status " << status;
  EXPECT_EQ(testing::file_contents(site / "index.html"), index);
  EXPECT_FALSE(recording_under_way(site)) << "the recording's temporary was left behind";
}

}  // namespace
}  // namespace vgaintro::collection
