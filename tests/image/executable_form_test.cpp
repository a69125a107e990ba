#include "image/executable_form.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "image/fields.hpp"
#include "image_builder.hpp"

namespace vgaintro::image {
namespace {

namespace fs = std::filesystem;

class ImageFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vgaintro-image-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return p;
  }
  fs::path dir_;
};

std::vector<std::uint8_t> executable_of(const IntroImage& image) {
  return to_executable_form(image);
}

TEST_F(ImageFiles, LoadsTheExecutableFormAndTheRawImageToTheSameBytes) {
  const IntroImage image = testing::ImageBuilder().build();
  const auto raw = std::vector<std::uint8_t>(image.bytes().begin(), image.bytes().end());
  EXPECT_EQ(load_image_file(write("intro.exe", executable_of(image))), image);
  EXPECT_EQ(load_image_file(write("intro.bin", raw)), image);
}

TEST_F(ImageFiles, RefusesEveryOtherFileWithOneLineNamingTheFileAndTheFault) {
  const auto good = executable_of(testing::ImageBuilder().build());
  auto wrong_signature = good;
  wrong_signature[0] = 'Z';
  auto wrong_header = good;
  wrong_header[8] = 32;
  const std::vector<std::uint8_t> short_file(good.begin(), good.end() - 1);
  auto long_file = good;
  long_file.push_back(0);

  struct Case {
    std::string name;
    std::vector<std::uint8_t> bytes;
    std::string fault;
  };
  const std::vector<Case> cases = {
      {"empty", {}, "is empty"},
      {"short", short_file, "is 191357 bytes"},
      {"long", long_file, "is 191359 bytes"},
      {"tiny", {'M', 'Z'}, "is 2 bytes"},
      {"signature", wrong_signature, "\"MZ\""},
      {"header", wrong_header, "32 paragraphs"},
  };
  for (const Case& c : cases) {
    const fs::path p = write(c.name, c.bytes);
    try {
      load_image_file(p);
      ADD_FAILURE() << c.name << " was accepted";
    } catch (const ImageFileError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(p.string()), std::string::npos) << message;
      EXPECT_NE(message.find(c.fault), std::string::npos) << message;
      EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
  }
  EXPECT_THROW(load_image_file(dir_ / "missing"), ImageFileError);
  EXPECT_THROW(load_image_file(dir_), ImageFileError);
}

TEST(ExecutableHeader, DescribesA191358ByteProgramEnteredAtImageOffsetZero) {
  const auto h = make_executable_header();
  const auto word = [&](std::size_t at) { return h[at] | h[at + 1] << 8; };
  EXPECT_EQ(h[0], 'M');
  EXPECT_EQ(h[1], 'Z');
  EXPECT_EQ(word(0x02), 191'358 % 512);          // bytes in the last page
  EXPECT_EQ(word(0x04), (191'358 + 511) / 512);  // pages
  EXPECT_EQ(word(0x06), 0);                      // no relocations
  EXPECT_EQ(word(0x08), 14);                     // header paragraphs
  EXPECT_EQ(word(0x14), 0);                      // IP
  EXPECT_EQ(word(0x16), 0);                      // CS
  // SS:SP at the end of the stack area, 0x2E890..0x2EA9D.
  EXPECT_EQ(word(0x0E) * 16 + word(0x10), static_cast<int>(kImageSize));
  EXPECT_GE(word(0x0E) * 16, 0x2E890);
}

TEST_F(ImageFiles, WritesTheExecutableFormThatLoadsBack) {
  IntroImage image = testing::ImageBuilder().build();
  fields::id_text.set(image, 0, 'X');
  const fs::path p = dir_ / "written.exe";
  write_executable_file(p, image);
  EXPECT_EQ(fs::file_size(p), kExecutableSize);
  EXPECT_EQ(load_image_file(p), image);
  EXPECT_THROW(write_executable_file(dir_ / "no" / "such" / "dir.exe", image), ImageFileError);
}

}  // namespace
}  // namespace vgaintro::image
