/*
 * Checks that an intro image survives the trip to disk and back, both as a DOS executable and as
 * raw bytes, and that bad files are refused with a usable message. The fixture gives each file
 * test a scratch directory, where builder-made images are written and then read through the
 * loader. A separate test needs no files: it decodes the generated header word by word and
 * compares it with the image's layout.
 */
#include "image/executable_form.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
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
    // The process id keeps test processes running at the same time out of each other's directory.
    // Tests within one process reuse the path, so TearDown must empty it.
    dir_ = fs::temp_directory_path() / ("vgaintro-image-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const fs::path p = dir_ / name;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the caller gets its path.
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
  // Both altered copies keep the correct length, so a size check alone cannot reject them.
  auto wrong_signature = good;
  wrong_signature[0] = 'Z';
  auto wrong_header = good;
  // Offset 8 is the low byte of the header's paragraph count, normally 14.
  wrong_header[8] = 32;
  const std::vector<std::uint8_t> short_file(good.begin(), good.end() - 1);
  auto long_file = good;
  long_file.push_back(0);

  struct Case {
    std::string name;
    std::vector<std::uint8_t> bytes;
    std::string fault;
  };
  // A good file is 191358 bytes, so the short and long cases miss by one byte either way.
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
      // Records a failure without throwing, so the remaining cases still run.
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

TEST_F(ImageFiles, WritesTheExecutableFormThatLoadsBack) {
  IntroImage image = testing::ImageBuilder().build();
  fields::id_text.set(image, 0, 'X');
  const fs::path p = dir_ / "written.exe";
  write_executable_file(p, image);
  EXPECT_EQ(fs::file_size(p), kExecutableSize);
  EXPECT_EQ(load_image_file(p), image);
  // The parent directories do not exist, and the writer must report that instead of creating them.
  EXPECT_THROW(write_executable_file(dir_ / "no" / "such" / "dir.exe", image), ImageFileError);
}

// The header DOS reads: the load module is the whole image with nothing to relocate, the entry
// at its first byte, the stack at the end of the stack area, and no memory needed beyond it.
TEST(ExecutableHeader, LoadsTheWholeImageAndEntersItsCodeWithTheStackAtItsEnd) {
  const auto h = make_executable_header();
  // Header words are little-endian: 'M', 'Z' reads as 0x5A4D.
  const auto word = [&](std::size_t at) { return h[at] | h[at + 1] << 8; };
  // The page count includes the last, possibly partial page, and a last-page size of 0 means a
  // full 512 bytes. For a 191358-byte file: 374 pages with 382 bytes in the last, so 373 * 512 +
  // 382 - 14 * 16 = 191134.
  const long load_module =
      (word(0x04) - 1) * 512L + (word(0x02) == 0 ? 512 : word(0x02)) - word(0x08) * 16L;
  const struct {
    const char* field;
    long value;
    long expected;
  } cases[] = {
      {"signature", word(0x00), 'M' | 'Z' << 8},
      {"load module bytes", load_module, kImageSize},
      {"relocations", word(0x06), 0},
      {"header paragraphs", word(0x08), 14},
      {"minimum extra paragraphs", word(0x0A), 0},
      {"initial SS:SP, linear", word(0x0E) * 16L + word(0x10),
       static_cast<long>(fields::stack_area.offset() + fields::stack_area.size())},
      {"initial SS, paragraph of the stack area", word(0x0E) * 16L,
       static_cast<long>(fields::stack_area.offset())},
      {"initial CS:IP", word(0x16) * 16L + word(0x14), 0},
      {"relocation table offset", word(0x18), 0x1C},
      {"overlay number", word(0x1A), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value, c.expected) << c.field;
  // With no relocation entries, everything from the table's offset to the header's end is padding
  // and must be zero.
  EXPECT_TRUE(std::all_of(h.begin() + 0x1C, h.end(), [](std::uint8_t b) { return b == 0; }));
}

}  // namespace
}  // namespace vgaintro::image
