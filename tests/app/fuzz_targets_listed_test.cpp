// Every fuzz target in fuzz/ is built, run by 'make fuzz' and named where contributors read about
// them: one left out of a list is never fuzzed, or never heard of.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "shell_commands.hpp"

namespace vgaintro::app {
namespace {

std::vector<std::string> fuzz_targets() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(VGAINTRO_SOURCE_DIR "/fuzz")) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("fuzz_") && entry.path().extension() == ".cpp") {
      names.push_back(entry.path().stem().string());
    }
  }
  return names;
}

TEST(FuzzTargets, EachIsBuiltRunAndDescribed) {
  struct Place {
    const char* file;
    const char* form;  // how the file names a target, TARGET standing for its name
  };
  const Place places[] = {
      {"fuzz/CMakeLists.txt", "vgaintro_fuzz_target\\(TARGET[ )]"},
      {"fuzz/run.sh", "^targets=\\([^)]*\\bTARGET\\b"},
      {"CONTRIBUTING.md", "`TARGET`\\s+\\("},
  };
  const std::vector<std::string> targets = fuzz_targets();
  ASSERT_GE(targets.size(), 2u) << "no fuzz targets found in fuzz/";
  for (const Place& place : places) {
    const std::string text =
        testing::file_contents(std::string(VGAINTRO_SOURCE_DIR "/") + place.file);
    for (const std::string& target : targets) {
      const std::string pattern =
          std::regex_replace(std::string(place.form), std::regex("TARGET"), target);
      EXPECT_TRUE(std::regex_search(text, std::regex(pattern, std::regex::multiline)))
          << place.file << " does not name " << target;
    }
  }
}

}  // namespace
}  // namespace vgaintro::app
