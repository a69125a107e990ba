// `vgaintro play --engine x86`: the same command line and trace as the native engine, the
// image's own code behind it, and its faults as run-time failures.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "guest_machine.hpp"
#include "shell_commands.hpp"

namespace vgaintro::testing {
namespace {

namespace fs = std::filesystem;

class EngineOption : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("vgaintro-engine-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  int vgaintro(const std::string& args) {
    const std::string cmd = std::string(VGAINTRO_BINARY) + " " + args + " >" +
                            (dir_ / "out").string() + " 2>" + (dir_ / "err").string();
    const int raw = std::system(cmd.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  std::string out() { return file_contents(dir_ / "out"); }
  std::string err() { return file_contents(dir_ / "err"); }
  fs::path raw_image(const std::string& program) {
    const fs::path p = dir_ / (program + ".img");
    const auto image = image_with_program(program);
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.bytes().data()),
               static_cast<std::streamsize>(image.bytes().size()));
    return p;
  }
  fs::path dir_;
};

TEST_F(EngineOption, RunsTheDemosCodeHeadless) {
  // The demo's code area is the presentation: it runs until Esc and prints the cursor text.
  ASSERT_EQ(vgaintro("play --headless --engine x86 --keys esc@30 --trace " + (dir_ / "t").string()),
            0)
      << err();
  std::string cursor_text;
  for (int i = 0; i < 23; ++i) cursor_text += "\n\r";
  EXPECT_EQ(out(), cursor_text);
  EXPECT_NE(file_contents(dir_ / "t").find("\"end\":true,\"exit_code\":0"), std::string::npos);
}

TEST_F(EngineOption, KeysAndBoundMeanWhatTheyMeanNatively) {
  const fs::path image = raw_image("frame_loop");
  EXPECT_EQ(vgaintro("play " + image.string() + " --headless --engine x86 --keys esc@4"), 0);
  EXPECT_EQ(out(), "bye\r\n");
  EXPECT_EQ(vgaintro("play " + image.string() + " --headless --engine x86 --max-retraces 9"), 3);
}

TEST_F(EngineOption, StuckCodeIsARunTimeFailure) {
  EXPECT_EQ(vgaintro("play " + raw_image("stuck").string() + " --headless --engine x86"), 1);
  EXPECT_EQ(err().rfind("vgaintro: the image's x86 code ran", 0), 0u) << err();
}

TEST_F(EngineOption, UnknownEngineIsBadUsage) {
  EXPECT_EQ(vgaintro("play --headless --engine z80"), 2);
  EXPECT_NE(err().find("--engine"), std::string::npos) << err();
}

}  // namespace
}  // namespace vgaintro::testing
