// `vgaintro play --engine x86`: the same command line and trace as the native engine, the
// image's own code behind it, and its faults as run-time failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "guest_programs.hpp"
#include "process_runner.hpp"
#include "shell_commands.hpp"
#include "temp_dir.hpp"

namespace vgaintro::testing {
namespace {

// The file is named after the program, so a second call with the same directory and program names
// the same file.
std::string raw_image(const TempDir& dir, const std::string& program) {
  const auto image = image_with_program(program);
  return dir.write(program + ".img", std::string(image.bytes().begin(), image.bytes().end()))
      .string();
}

TEST(EngineOption, RunsTheDemosCodeHeadless) {
  // The demo's code area is the presentation: it runs until Esc and prints the cursor text.
  const TempDir dir;
  const auto run = run_vgaintro({"play", "--headless", "--engine", "x86", "--keys", "esc@30",
                                 "--trace", (dir / "t").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  std::string cursor_text;
  // The line feed comes before the carriage return, and the output is compared byte for byte.
  for (int i = 0; i < 23; ++i) cursor_text += "\n\r";
  EXPECT_EQ(run.out, cursor_text);
  // The trace has to record the program's own exit code as well, not just the status of the
  // player.
  EXPECT_NE(file_contents(dir / "t").find("\"end\":true,\"exit_code\":0"), std::string::npos);
}

TEST(EngineOption, KeysAndBoundMeanWhatTheyMeanNatively) {
  const TempDir dir;
  const std::string image = raw_image(dir, "frame_loop");
  const auto ended =
      run_vgaintro({"play", image, "--headless", "--engine", "x86", "--keys", "esc@4"});
  EXPECT_EQ(ended.status, 0) << ended.err;
  // The `$` that ends the string in the image is not printed.
  EXPECT_EQ(ended.out, "bye\r\n");
  const auto bounded =
      run_vgaintro({"play", image, "--headless", "--engine", "x86", "--max-retraces", "9"});
  // Without a key the loop would go on, so the bound stops it. Status 3 keeps this apart from a
  // run-time failure, 1, and bad usage, 2.
  EXPECT_EQ(bounded.status, 3) << bounded.err;
}

TEST(EngineOption, StuckCodeIsARunTimeFailure) {
  const TempDir dir;
  const auto run = run_vgaintro({"play", raw_image(dir, "stuck"), "--headless", "--engine", "x86"});
  EXPECT_EQ(run.status, 1);
  // Searching backwards from position 0 can match at the start alone, so this tests for a prefix
  // and leaves the rest of the message open.
  EXPECT_EQ(run.err.rfind("vgaintro: the image's x86 code ran", 0), 0u) << run.err;
}

TEST(EngineOption, RecordingsOfBothEnginesAreTheSameFrames) {
  const TempDir dir;
  for (const char* engine : {"native", "x86"}) {
    // The two runs differ in nothing but the engine and the output directory named after it.
    const auto run = run_vgaintro({"record", "-o", (dir / engine).string() + "/", "--engine",
                                   engine, "--length", "0.3", "--end-seconds", "0.1"});
    ASSERT_EQ(run.status, 0) << engine << ": " << run.err;
  }
  std::size_t frames = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "native")) {
    const auto name = entry.path().filename();
    EXPECT_EQ(file_contents(entry.path()), file_contents(dir / "x86" / name)) << name;
    ++frames;
  }
  // With an empty directory the loop would compare nothing and pass, so a minimum number of files
  // is required.
  EXPECT_GT(frames, 20u);
}

TEST(EngineOption, UnknownEngineIsBadUsage) {
  const auto run = run_vgaintro({"play", "--headless", "--engine", "z80"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("--engine"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace vgaintro::testing
