// What a build tells about its slow steps: the picture's decoding (PNG, JPEG) and its scaling
// to the screen, each from 0 towards 1 in order, and nothing else; telling it changes nothing
// of the image built.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "authoring/project_builder.hpp"
#include "picture_files.hpp"
#include "render/png_writer.hpp"
#include "temp_dir.hpp"

namespace vgaintro::authoring {
namespace {

// A gradient, so that the picture's colours take the quantiser some work.
std::vector<std::uint8_t> gradient_rgb(int width, int height) {
  std::vector<std::uint8_t> rgb;
  rgb.reserve(static_cast<std::size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      rgb.push_back(static_cast<std::uint8_t>(x * 255 / width));
      rgb.push_back(static_cast<std::uint8_t>(y * 255 / height));
      rgb.push_back(static_cast<std::uint8_t>((x + y) % 256));
    }
  }
  return rgb;
}

struct Told {
  std::string step;
  double done;
};

TEST(BuildProgress, TellsThePicturesDecodingAndScalingInOrder) {
  struct Case {
    const char* file;
    std::function<std::vector<std::uint8_t>()> encode;
    std::vector<std::string> steps;
  };
  const Case cases[] = {
      {"photo.png",
       [] { return render::encode_rgb_png(800, 600, gradient_rgb(800, 600)); },
       {"decoding 'photo.png'", "scaling 'photo.png' to 320 x 200"}},
      {"interlaced.png",
       [] { return testing::encode_interlaced_png(800, 600, gradient_rgb(800, 600)); },
       {"decoding 'interlaced.png'", "scaling 'interlaced.png' to 320 x 200"}},
      {"photo.jpg",
       [] { return testing::encode_jpeg(800, 600, gradient_rgb(800, 600), 90); },
       {"decoding 'photo.jpg'", "scaling 'photo.jpg' to 320 x 200"}},
      // The screen's own size is taken as it is: nothing to scale.
      {"screen.png",
       [] { return render::encode_rgb_png(320, 200, gradient_rgb(320, 200)); },
       {"decoding 'screen.png'"}},
      // A BMP decodes at once; only its scaling is told.
      {"photo.bmp",
       [] {
         const std::vector<std::uint32_t> pixels(640 * 480, 0x336699);
         return testing::encode_bmp(640, 480, pixels, {}, {.bits = 24});
       },
       {"scaling 'photo.bmp' to 320 x 200"}},
  };
  for (const Case& c : cases) {
    const testing::TempDir dir;
    const std::vector<std::uint8_t> bytes = c.encode();
    std::ofstream(dir / c.file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    dir.write("intro.toml", std::string("[picture]\nfile = \"") + c.file + "\"\nfit = \"crop\"\n");

    std::vector<Told> told;
    BuildOptions options;
    options.progress = [&told](std::string_view step, double done) {
      told.push_back({std::string(step), done});
    };
    const BuiltProject built = build_project(dir.path(), options);

    std::vector<std::string> steps;
    for (std::size_t i = 0; i < told.size(); ++i) {
      EXPECT_GE(told[i].done, 0.0) << c.file << ": " << told[i].step;
      EXPECT_LE(told[i].done, 1.0) << c.file << ": " << told[i].step;
      if (steps.empty() || steps.back() != told[i].step) {
        steps.push_back(told[i].step);
      } else {
        EXPECT_GE(told[i].done, told[i - 1].done) << c.file << ": " << told[i].step;
      }
    }
    EXPECT_EQ(steps, c.steps) << c.file;
    if (c.steps.back().rfind("scaling", 0) == 0) {
      ASSERT_FALSE(told.empty());
      EXPECT_EQ(told.back().done, 1.0) << c.file;
    }
    // Nobody asking makes the same image.
    const BuiltProject quiet = build_project(dir.path(), {});
    EXPECT_TRUE(std::ranges::equal(quiet.image.bytes(), built.image.bytes())) << c.file;
  }
}

}  // namespace
}  // namespace vgaintro::authoring
