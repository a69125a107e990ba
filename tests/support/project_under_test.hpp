// A project folder for the tests that run commands on it: DIR/p in a fresh folder DIR, with a
// 320 x 200 picture of colour 1, and command lines that name it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "temp_dir.hpp"

namespace vgaintro::testing {

class ProjectUnderTest {
 public:
  // `settings`: what DIR/p/intro.toml says after "[picture]" and its file.
  explicit ProjectUnderTest(const std::string& settings);

  // `arguments` with "{P}" as the project and "{D}/" opening a name in DIR.
  [[nodiscard]] std::vector<std::string> line(const std::vector<std::string>& arguments) const;
  [[nodiscard]] const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;
};

}  // namespace vgaintro::testing
