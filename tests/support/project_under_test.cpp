/*
 * Builds a small project on disk in the constructor and then turns placeholder arguments into real
 * paths inside that same folder.
 */
#include "project_under_test.hpp"

#include <cstdint>

#include "picture_files.hpp"

namespace vgaintro::testing {

ProjectUnderTest::ProjectUnderTest(const std::string& settings) {
  std::filesystem::create_directories(dir_ / "p");
  write_flat_picture(dir_ / "p/picture.png", 1);
  dir_.write("p/intro.toml", "[picture]\nfile = \"picture.png\"\n" + settings);
}

std::vector<std::string> ProjectUnderTest::line(const std::vector<std::string>& arguments) const {
  std::vector<std::string> out;
  for (const std::string& a : arguments) {
    if (a == "{P}") {
      out.push_back((dir_ / "p").string());
    } else if (a.starts_with("{D}/")) {
      // The slash is dropped too: a name that began with one would be absolute and replace dir_ in
      // the join.
      out.push_back((dir_ / a.substr(4)).string());
    } else {
      out.push_back(a);
    }
  }
  return out;
}

}  // namespace vgaintro::testing
