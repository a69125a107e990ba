// An output named as one of the command's own inputs (under the same or another name) is
// refused, and the input stays as it was: no command destroys what it was given.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "image/executable_form.hpp"
#include "image_builder.hpp"
#include "process_runner.hpp"
#include "shell_commands.hpp"
#include "temp_dir.hpp"

namespace vgaintro::app {
namespace {

namespace fs = std::filesystem;

struct OutputOverInput {
  const char* name;
  // "@NAME" is NAME in the test folder, which holds in.exe (an intro), p/ (a project from
  // `vgaintro new`), q/picture.png (a raw image under a project file's name) and link.png (a
  // link to it).
  std::vector<std::string> arguments;
  const char* kept;  // the input that must survive
};

const OutputOverInput kCases[] = {
    {"BuildOverItsSettings", {"build", "@p", "-o", "@p/intro.toml"}, "p/intro.toml"},
    {"BuildOverItsPicture", {"build", "@p", "-o", "@p/picture.png"}, "p/picture.png"},
    {"BuildOverItsMessageByAnotherName",
     {"build", "@p/intro.toml", "-o", "@p/../p/message.txt"},
     "p/message.txt"},
    {"ShotOverItsImage", {"shot", "@q/picture.png", "-o", "@q/picture.png"}, "q/picture.png"},
    {"ShotOverTheImageBehindALink", {"shot", "@link.png", "-o", "@q/picture.png"}, "q/picture.png"},
    {"ShotOfAProjectOverItsPicture", {"shot", "@p", "-o", "@p/picture.png"}, "p/picture.png"},
    {"RecordOverItsImage",
     {"record", "@in.exe", "-o", "@in.exe", "--format", "gif", "--length", "0", "--end-seconds",
      "0"},
     "in.exe"},
    {"TraceOverItsImage",
     {"play", "@in.exe", "--headless", "--keys", "esc@3", "--trace", "@in.exe"},
     "in.exe"},
    {"ExtractOverTheRawImageItReads",
     {"extract", "@q/picture.png", "-o", "@q", "--force"},
     "q/picture.png"},
};

class OutputOverInputTest : public ::testing::TestWithParam<OutputOverInput> {};

TEST_P(OutputOverInputTest, IsRefusedAndTheInputStaysWhole) {
  testing::TempDir dir;
  image::write_executable_file(dir / "in.exe", testing::ImageBuilder().build());
  fs::create_symlink("q/picture.png", dir / "link.png");
  fs::create_directory(dir / "q");
  const image::IntroImage raw = testing::ImageBuilder().build();
  std::ofstream(dir / "q/picture.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(raw.bytes().data()),
             static_cast<std::streamsize>(raw.bytes().size()));
  ASSERT_EQ(testing::run_vgaintro({"new", (dir / "p").string()}).status, 0);
  const fs::path kept = dir / GetParam().kept;
  const std::string before = testing::file_contents(kept);
  std::vector<std::string> args = GetParam().arguments;
  for (std::string& a : args) {
    if (a.starts_with('@')) a = (dir / a.substr(1)).string();
  }
  const auto r = testing::run_vgaintro(args);
  EXPECT_NE(r.status, 0) << r.err;
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.err.rfind("vgaintro: ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("is an input of this command"), std::string::npos) << r.err;
  EXPECT_EQ(testing::file_contents(kept), before) << kept << " was written over";
}

INSTANTIATE_TEST_SUITE_P(Table, OutputOverInputTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vgaintro::app
