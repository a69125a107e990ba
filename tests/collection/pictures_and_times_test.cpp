// shot's pictures, times in seconds, and the metadata every picture and recording carries.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "image/executable_form.hpp"
#include "image/fields.hpp"
#include "image_builder.hpp"
#include "process_runner.hpp"
#include "temp_dir.hpp"
#include "zip_fixtures.hpp"

namespace vgaintro::collection {
namespace {

struct Png {
  std::uint32_t width = 0, height = 0;
  std::map<std::string, std::string> texts;  // tEXt and uncompressed iTXt by keyword
};

// Steps through the chunks after the 8-byte PNG signature. CRCs are passed over unchecked and the
// image data is not decoded, so tests that care about pixels compare whole file bytes.
Png read_png(const std::filesystem::path& file) {
  const std::vector<std::uint8_t> b = testing::file_bytes(file);
  Png png;
  // PNG integers are big-endian. Widening to uint32_t before the shift keeps a top byte of 0x80 or
  // more out of an int's sign bit.
  const auto u32 = [&b](std::size_t at) {
    return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 |
           std::uint32_t{b[at + 2]} << 8 | b[at + 3];
  };
  // A chunk is 4 bytes of length, 4 of type, n of data and 4 of CRC, so even an empty one takes
  // 12. IHDR has n = 13, which puts the next chunk at 8 + 12 + 13 = 33.
  for (std::size_t at = 8; at + 12 <= b.size();) {
    const std::uint32_t n = u32(at);
    const std::string type(b.begin() + static_cast<std::ptrdiff_t>(at + 4),
                           b.begin() + static_cast<std::ptrdiff_t>(at + 8));
    const std::string data(b.begin() + static_cast<std::ptrdiff_t>(at + 8),
                           b.begin() + static_cast<std::ptrdiff_t>(at + 8 + n));
    if (type == "IHDR") {
      png.width = u32(at + 8);
      png.height = u32(at + 12);
    }
    const auto zero = data.find('\0');
    if (type == "tEXt") png.texts[data.substr(0, zero)] = data.substr(zero + 1);
    // After the keyword's zero come a compression flag, a compression method and two
    // zero-terminated strings, language and translated keyword. The text starts 5 bytes past the
    // zero only when both strings are empty.
    if (type == "iTXt") png.texts[data.substr(0, zero)] = data.substr(zero + 5);
    at += 12 + n;
  }
  return png;
}

// The expected hash comes from the program's own scan, so the tests check that its commands agree.
// Output that is not JSON throws and fails the test.
std::string sha256_of(const std::string& image) {
  const auto r = testing::run_vgaintro({"scan", image, "--json"});
  return nlohmann::json::parse(r.out)["sha256"];
}

// Plays the same keys timed in seconds and in retraces and compares the full traces. At about
// 70.086 Hz, 0.5 s is retrace 35.04 and 2 s is 140.17, which round to 35 and 140.
TEST(Times, SecondsCountRetracesAtTheEmulatedRate) {
  // 12.5 s at 125875/1796 Hz is retrace 876.07: the nearest is 876.
  const std::vector<std::pair<std::string, std::string>> same = {
      {"esc@1s", "esc@70"}, {"esc@12.5s", "esc@876"}, {"a@0.5s,esc@2s", "a@35,esc@140"}};
  for (const auto& [seconds, retraces] : same) {
    const auto trace = [](const std::string& keys) {
      return testing::run_vgaintro(
          {"play", "--headless", "--keys", keys, "--max-retraces", "5000", "--trace", "-"});
    };
    const auto a = trace(seconds);
    const auto b = trace(retraces);
    EXPECT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(a.out, b.out) << seconds;
  }
  for (const std::string bad : {"esc@1.2345s", "esc@s", "esc@1.s", "esc@-1s"}) {
    const auto r = testing::run_vgaintro({"play", "--headless", "--keys", bad});
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_NE(r.err.find("--keys"), std::string::npos) << r.err;
  }
  // Without the s, 2.5 is not a whole retrace number, so it is refused with a hint at the seconds
  // form.
  const auto r = testing::run_vgaintro({"shot", "--at", "2.5", "-o", "x.png"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("(or seconds such as 12.5s)"), std::string::npos) << r.err;
}

TEST(Shot, WritesTheFrameAt4To3WithTheIntrosMetadata) {
  testing::TempDir dir;
  const std::string demo = (dir / "demo.exe").string();
  ASSERT_EQ(testing::run_vgaintro({"demo", "-o", demo}).status, 0);
  struct Case {
    std::vector<std::string> options;
    std::uint32_t width, height;
  };
  const std::vector<Case> cases = {{{"--at", "140"}, 1280, 960},
                                   {{"--at", "2s"}, 1280, 960},
                                   {{"--poster"}, 1280, 960},
                                   {{"--sheet", "3x2", "--size", "960x480"}, 960, 480},
                                   {{"--at", "1000000s"}, 640, 480}};
  std::vector<std::vector<std::uint8_t>> pictures;
  for (const Case& c : cases) {
    std::vector<std::string> a = {"shot", demo, "-o", (dir / "shot.png").string()};
    a.insert(a.end(), c.options.begin(), c.options.end());
    // Width 640 marks the last case, whose time lies some 70 million retraces away. Esc at retrace
    // 10 goes with it, and the shot still has to succeed.
    if (c.width == 640) a.insert(a.end(), {"--size", "640x480", "--keys", "esc@10"});
    const auto r = testing::run_vgaintro(a);
    // Each case overwrites the same shot.png, so a failed run must stop here or the checks would
    // read the previous case's picture.
    ASSERT_EQ(r.status, 0) << c.options.front() << r.err;
    const Png png = read_png(dir / "shot.png");
    EXPECT_EQ(png.width, c.width);
    EXPECT_EQ(png.height, c.height);
    EXPECT_EQ(png.texts.at("Title"), "vgaintro built-in demo intro 2.0");
    EXPECT_EQ(png.texts.at("Software").rfind("vgaintro ", 0), 0u);
    EXPECT_EQ(png.texts.at("Image SHA-256"), sha256_of(demo));
    pictures.push_back(testing::file_bytes(dir / "shot.png"));
  }
  EXPECT_EQ(pictures[0], pictures[1]) << "2 s is retrace 140";
  EXPECT_NE(pictures[0], pictures[2]);
}

TEST(Shot, ManyImagesGoThroughATemplateAndOneNameForManyIsRefused) {
  testing::TempDir dir;
  const auto exe = image::to_executable_form(testing::ImageBuilder().build());
  // The three entries hold the same image, yet each must get its own picture. Without their
  // folders the two A.EXE names clash, so one becomes A-2.png.
  testing::write_zip(dir / "pack.zip", {{"A.EXE", exe}, {"sub/A.EXE", exe}, {"../B.EXE", exe}});
  const auto refused =
      testing::run_vgaintro({"shot", (dir / "pack.zip").string(), "-o", "one.png"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("names one file for 3 intros; put {name} in it"), std::string::npos)
      << refused.err;
  const auto r = testing::run_vgaintro({"shot", (dir / "pack.zip").string(), "--at", "5", "-o",
                                        (dir / "out" / "{name}.png").string(), "--jobs", "2"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> written;
  for (const auto& e : std::filesystem::directory_iterator(dir / "out")) {
    written.push_back(e.path().filename().string());
  }
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, (std::vector<std::string>{"A-2.png", "A.png", "B.png"}));
  // Joined to the output folder as it stands, ../B.EXE would have put its picture here, beside
  // out.
  EXPECT_FALSE(std::filesystem::exists(dir / "B.png"));
}

TEST(Record, EachRecordingCarriesItsIntrosMetadata) {
  testing::TempDir dir;
  const std::string demo = (dir / "demo.exe").string();
  ASSERT_EQ(testing::run_vgaintro({"demo", "-o", demo}).status, 0);
  const std::string sha = sha256_of(demo);
  for (const std::string format : {"gif", "mkv"}) {
    const auto out = dir / ("demo." + format);
    const auto r = testing::run_vgaintro({"record", demo, "-o", out.string(), "--length", "0.2",
                                          "--end-seconds", "0", "--size", "320x200"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::uint8_t> bytes = testing::file_bytes(out);
    // Searching the raw bytes works only while the metadata is stored uncompressed and in one
    // piece; a GIF sub-block length byte inside the text would break the match.
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("vgaintro built-in demo intro 2.0"), std::string::npos) << format;
    EXPECT_NE(text.find("image SHA-256 " + sha), std::string::npos) << format;
  }
}

}  // namespace
}  // namespace vgaintro::collection
