#include "io/path_within.hpp"

#include <gtest/gtest.h>

namespace vgaintro::io {
namespace {

TEST(PathWithin, APathLiesInAFolderOnlyByWholeNames) {
  struct Case {
    const char* path;
    const char* folder;
    bool inside;
  };
  const Case cases[] = {
      {"/a/b", "/a/b", true},          {"/a/b/c.txt", "/a/b", true},
      {"/a/b/c/d.txt", "/a/b/", true},  // a folder written with a final slash
      {"/a/bc/d.txt", "/a/b", false},   // a sibling whose name starts the same
      {"/a", "/a/b", false},           {"/x/b/c.txt", "/a/b", false},
      {"/a/b/c.txt", "/", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lies_in(c.path, c.folder), c.inside) << c.path << " in " << c.folder;
  }
}

}  // namespace
}  // namespace vgaintro::io
