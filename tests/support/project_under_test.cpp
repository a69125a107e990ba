#include "project_under_test.hpp"

#include <array>
#include <cstdint>

#include "render/png_writer.hpp"

namespace vgaintro::testing {

ProjectUnderTest::ProjectUnderTest(const std::string& settings) {
  std::filesystem::create_directories(dir_ / "p");
  const std::vector<std::uint8_t> pixels(64000, 1);
  render::write_indexed_png(dir_ / "p/picture.png", 320, 200, pixels,
                            std::array<render::Rgb, 256>{});
  dir_.write("p/intro.toml", "[picture]\nfile = \"picture.png\"\n" + settings);
}

std::vector<std::string> ProjectUnderTest::line(const std::vector<std::string>& arguments) const {
  std::vector<std::string> out;
  for (const std::string& a : arguments) {
    if (a == "{P}") {
      out.push_back((dir_ / "p").string());
    } else if (a.starts_with("{D}/")) {
      out.push_back((dir_ / a.substr(4)).string());
    } else {
      out.push_back(a);
    }
  }
  return out;
}

}  // namespace vgaintro::testing
