/*
 * Checks what happens to an output path before anything is written to it: which folder the target
 * lands in, whether a missing folder is refused, and how missing folders are made. The first test
 * works on names alone; the other two use a fresh temporary folder, so their expected messages are
 * built from its path.
 */
#include "io/output_folder.hpp"

#include <gtest/gtest.h>

#include <string>

#include "io/atomic_file.hpp"
#include "temp_dir.hpp"

namespace vgaintro::io {
namespace {

TEST(OutputFolder, TheFolderOfANameIsItsParentAlsoWhenTheNameIsAFolder) {
  struct Case {
    const char* target;
    const char* folder;
  };
  // Final slashes, one or several, are dropped before the last name is taken off, so
  // "out/frames//" gives "out". A bare name gives an empty folder, and a name right below the root
  // keeps the root.
  const Case cases[] = {
      {"a.png", ""},           {"out/a.png", "out"}, {"frames/", ""},   {"out/frames/", "out"},
      {"out/frames//", "out"}, {"/a.png", "/"},      {"a/b/c/", "a/b"}, {"./a.png", "."},
  };
  for (const Case& c : cases) EXPECT_EQ(folder_of(c.target).string(), c.folder) << c.target;
}

TEST(OutputFolder, AMissingFolderIsRefusedAndAPresentOneIsNot) {
  const testing::TempDir dir;
  dir.write("file", "x");
  const std::string base = dir.path().string();
  EXPECT_EQ(missing_folder("-"), std::nullopt);
  EXPECT_EQ(missing_folder("bare.png"), std::nullopt);
  EXPECT_EQ(missing_folder(base + "/a.png"), std::nullopt);
  // The folder "frames" does not exist either, yet the target passes: only its parent has to be
  // there.
  EXPECT_EQ(missing_folder(base + "/frames/"), std::nullopt);
  EXPECT_EQ(missing_folder(base + "/no/a.png"),
            "'" + base + "/no/a.png' cannot be written: No such file or directory (the folder '" +
                base + "/no' does not exist; make it first, or write elsewhere)");
  EXPECT_EQ(missing_folder(base + "/no/frames/"),
            "'" + base + "/no/frames' cannot be written: No such file or directory (the folder '" +
                base + "/no' does not exist; make it first, or write elsewhere)");
  // Here the parent exists but is a regular file, so the reason given differs from that of a
  // missing folder.
  EXPECT_EQ(missing_folder(base + "/file/a.png"),
            "'" + base +
                "/file/a.png' cannot be written: Not a directory (a part of its path is "
                "not a folder)");
}

TEST(OutputFolder, FoldersAreMadeOrTheirFaultIsNamed) {
  const testing::TempDir dir;
  make_folder_for(dir / "a/b/c.png");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "a/b"));
  EXPECT_FALSE(std::filesystem::exists(dir / "a/b/c.png"));
  make_folder_for(dir / "a/b/c.png");  // there already: nothing to do
  dir.write("a/file", "x");
  const std::string file = (dir / "a/file").string();
  try {
    make_folder(dir / "a/file/deeper");
    ADD_FAILURE() << "made a folder below a file";
  } catch (const WriteError& e) {
    // The message names both the folder asked for and the file that stands in its way.
    EXPECT_EQ(std::string(e.what()), "the folder '" + file + "/deeper' cannot be made: '" + file +
                                         "' is a file, not a folder (rename it, or write "
                                         "elsewhere)");
  }
}

}  // namespace
}  // namespace vgaintro::io
