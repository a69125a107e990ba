// Image files that cannot be played, each refused with its real fault, never by blocking.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>

#include "device_node.hpp"
#include "image/executable_form.hpp"
#include "image_builder.hpp"
#include "process_runner.hpp"
#include "temp_dir.hpp"

namespace vgaintro::app {
namespace {

namespace fs = std::filesystem;

// One row of the fault table: how to make the file, and what the program must then say about it.
// The file is made while the test runs, in that test's own folder, so no row sees another's files.
struct FileFault {
  const char* name;
  // Makes the file in `dir` and returns the argument to give.
  std::function<std::string(const testing::TempDir& dir)> make;
  // Looked for anywhere in the error text, so a row may give only part of the line.
  const char* message;
  // Set where the fault is a missing permission: root passes mode checks, so such a row needs an
  // ordinary user to fail.
  bool as_nobody = false;
};

const FileFault kFileFaults[] = {
    {"Missing", [](const testing::TempDir& d) { return (d / "missing.exe").string(); },
     "does not exist"},
    {"Directory", [](const testing::TempDir& d) { return d.path().string(); }, "is a directory"},
    {"Fifo",
     [](const testing::TempDir& d) {
       // Opening a FIFO to read waits until a writer comes, and none does here, so the program
       // must learn the file's type without a blocking open.
       const auto fifo = d / "fifo";
       ::mkfifo(fifo.c_str(), 0644);
       return fifo.string();
     },
     "is not a regular file"},
    {"Device",
     [](const testing::TempDir& d) {
       // Made in the test's folder; where devices cannot be made, a FIFO stands in.
       const auto zero = testing::make_device_node(d.path(), "zero", testing::MemoryDevice::zero);
       // Either kind of file gives the same message, so the row's expectation holds with the
       // device or without.
       if (zero.path) return zero.path->string();
       const auto fifo = d / "zero";
       ::mkfifo(fifo.c_str(), 0644);
       return fifo.string();
     },
     "is not a regular file"},
    {"Empty", [](const testing::TempDir& d) { return d.write("empty.exe", "").string(); },
     "is empty"},
    {"WrongSize", [](const testing::TempDir& d) { return d.write("short.exe", "MZ....").string(); },
     "is 6 bytes; an intro image is 191358 bytes (executable form) or 191134 bytes (raw image)"},
    {"PathThroughAFile",
     [](const testing::TempDir& d) { return (d.write("file", "x") / "image.exe").string(); },
     "a part of the path is not a directory"},
    {"Unreadable",
     [](const testing::TempDir& d) {
       const auto file = d / "locked.exe";
       // A whole image, so that its mode is the only thing left to refuse.
       image::write_executable_file(file, testing::ImageBuilder().build());
       ::chmod(file.c_str(), 0600);
       return file.string();
     },
     "cannot be read: permission denied", true},
    {"InUnreadableDirectory",
     [](const testing::TempDir& d) {
       const auto locked = d / "locked";
       fs::create_directory(locked);
       // The file is sound here too; mode 0700 on the folder keeps other users from reaching it.
       image::write_executable_file(locked / "x.exe", testing::ImageBuilder().build());
       ::chmod(locked.c_str(), 0700);
       return (locked / "x.exe").string();
     },
     "cannot be read: permission denied", true},
};

class ImageFileFaults : public ::testing::TestWithParam<FileFault> {};

TEST_P(ImageFileFaults, AreNamedAndRefusedWithStatusTwo) {
  testing::TempDir dir;
  const std::string file = GetParam().make(dir);
  testing::ProcessOptions options;
  if (GetParam().as_nobody) options.user = testing::kNobody;
  for (const char* command : {"play", "inspect"}) {
    std::vector<std::string> args{command, file};
    if (std::string(command) == "play") args.push_back("--headless");
    const auto r = testing::run_vgaintro(args, options);
    EXPECT_EQ(r.signal, 0) << "ended by a signal (a FIFO that blocked?)";
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.out, "");
    // With position 0, rfind can match only at the start, so this is a test of the prefix.
    EXPECT_EQ(r.err.rfind("vgaintro: '" + file + "' ", 0), 0u) << "names the file: " << r.err;
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    // The first newline must be the last character. Empty text would pass here, as npos equals
    // size() - 1 when the size is 0, but the prefix check fails on it.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
  }
}

// The row names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, ImageFileFaults, ::testing::ValuesIn(kFileFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// The counterpart of the permission rows: the same user can reach and play a readable image in
// such a folder, so their refusals come from the modes set there.
TEST(ImageFileFaults, AnImageWithTheRightSizeStillPlays) {
  testing::TempDir dir;
  const auto file = dir / "fine.exe";
  image::write_executable_file(file, testing::ImageBuilder().build());
  ::chmod(file.c_str(), 0644);
  testing::ProcessOptions nobody;
  nobody.user = testing::kNobody;
  const auto r =
      testing::run_vgaintro({"play", file.string(), "--headless", "--keys", "esc@3"}, nobody);
  EXPECT_EQ(r.status, 0) << r.err;
}

}  // namespace
}  // namespace vgaintro::app
