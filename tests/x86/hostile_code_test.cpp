// Code the engine cannot trust, run by the whole program: memory stays the emulated machine's
// whatever the code does, random code areas end within their bounds, and a signal ends a run
// whose code never waits, leaving nothing behind.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <thread>

#include "guest_machine.hpp"
#include "temp_dir.hpp"

namespace vgaintro::testing {
namespace {

namespace fs = std::filesystem;

std::string raw_image(const TempDir& dir, const image::IntroImage& image, const std::string& name) {
  return dir.write(name, std::string(image.bytes().begin(), image.bytes().end())).string();
}

pid_t start_vgaintro(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{VGAINTRO_BINARY};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const pid_t child = fork();
  if (child == 0) {
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    ::execv(VGAINTRO_BINARY, args.data());
    _exit(127);
  }
  return child;
}

// Waits for the child; its exit status or signal and the largest resident size it reached.
struct Ended {
  int status = 0;
  long peak_kib = 0;
};
Ended wait_for(pid_t child) {
  Ended e;
  struct rusage usage {};
  EXPECT_EQ(::wait4(child, &e.status, 0, &usage), child);
  e.peak_kib = usage.ru_maxrss;
  return e;
}

std::size_t files_below(const fs::path& dir) {
  std::size_t n = 0;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    n += it->is_regular_file(ec) ? 1 : 0;
  }
  return n;
}

TEST(HostileCode, SelfModifyingCodeForAMillionRetracesKeepsMemoryFlat) {
  const TempDir dir;
  const auto image = raw_image(dir, image_with_program("self_modifying"), "smc.img");
  const pid_t child =
      start_vgaintro({"play", image, "--headless", "--engine", "x86", "--max-retraces", "1000000"});
  ASSERT_GT(child, 0);
  const Ended e = wait_for(child);
  ASSERT_TRUE(WIFEXITED(e.status)) << e.status;
  EXPECT_EQ(WEXITSTATUS(e.status), 3) << "stopped by --max-retraces";
  // The emulated megabyte and a fixed overhead: no memory grows with what the code does.
  EXPECT_LT(e.peak_kib, 64 * 1024);
}

TEST(HostileCode, RandomCodeAreasEndWithinTheirBounds) {
  int ended = 0, abandoned = 0, faults = 0;
  constexpr std::uint32_t kSeeds = 16;
  for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
    std::mt19937 random(seed);
    image::IntroImage image;
    auto bytes = image.bytes();
    for (std::size_t i = 0; i < 1911; ++i) bytes[i] = static_cast<std::uint8_t>(random());
    x86::EngineOptions options;
    options.instruction_budget = 100'000;
    GuestMachine m(image, options);
    m.host.stop_at = 20;
    m.host.keys = {{1, {0x01}}, {3, {0x1E, 0x9E}}};
    switch (m.run()) {
      case Outcome::ended:
        ++ended;
        break;
      case Outcome::abandoned:
        ++abandoned;
        break;
      case Outcome::fault:
        ++faults;
        EXPECT_NE(m.fault.find("(at "), std::string::npos) << "seed " << seed << ": " << m.fault;
        break;
    }
  }
  EXPECT_EQ(ended + abandoned + faults, static_cast<int>(kSeeds));
  EXPECT_GT(faults, 0);
}

TEST(HostileCode, ASignalEndsARecordingWhoseCodeNeverWaitsAndLeavesNothing) {
  const TempDir dir;
  const auto image = raw_image(dir, image_with_program("stuck_after_frames"), "stuck.img");
  for (const int signal_number : {SIGINT, SIGTERM}) {
    const fs::path out_dir = dir / ("out_" + std::to_string(signal_number));
    fs::create_directories(out_dir);
    const pid_t child =
        start_vgaintro({"record", image, "--engine", "x86", "-o", (out_dir / "frames/").string()});
    ASSERT_GT(child, 0);
    // Once both frames are written the code is in its endless loop, where only the budget (a
    // second or so) or the signal ends it. This bound only keeps a broken build from hanging.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (files_below(out_dir) < 2 && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(::kill(child, signal_number), 0);
    const Ended e = wait_for(child);
    EXPECT_TRUE(WIFSIGNALED(e.status) && WTERMSIG(e.status) == signal_number) << e.status;
    EXPECT_TRUE(fs::is_empty(out_dir)) << fs::directory_iterator(out_dir)->path();
  }
}

}  // namespace
}  // namespace vgaintro::testing
