// The heavy libraries (video encoders, SDL) are opened only by the commands that
// use them: the dynamic loader's own report (LD_DEBUG=libs) tells which a run loaded.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "process_runner.hpp"

namespace vgaintro::testing {
namespace {

struct LoadingCase {
  std::vector<std::string> arguments;
  std::vector<std::string> loaded, not_loaded;  // library names as the loader reports them
};

TEST(LibrariesOnDemand, OnlyTheCommandsThatNeedALibraryLoadIt) {
  const std::string gif = ::testing::TempDir() + "vgaintro-loading.gif";
  const LoadingCase cases[] = {
      {{"--version"}, {}, {"libavformat.so", "libSDL2"}},
      {{"inspect"}, {}, {"libavformat.so", "libSDL2"}},
      {{"play", "--headless", "--max-retraces", "5"}, {}, {"libavformat.so", "libSDL2"}},
      {{"play", "--engine", "x86", "--headless", "--max-retraces", "5"},
       {},
       {"libavformat.so", "libSDL2"}},
      {{"record", "-o", gif, "--length", "0", "--size", "320x200"},
       {},
       {"libavformat.so", "libSDL2"}},
  };
  for (const LoadingCase& c : cases) {
    std::vector<std::string> argv{"/usr/bin/env", "LD_DEBUG=libs", VGAINTRO_BINARY};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const ProcessResult r = run_process(argv);
    const std::string what = c.arguments.front() + " (status " + std::to_string(r.status) + ")";
    EXPECT_NE(r.status, -1) << what;
    ASSERT_NE(r.err.find("calling init"), std::string::npos) << what << ": no loader report";
    for (const std::string& name : c.loaded) {
      EXPECT_NE(r.err.find(name), std::string::npos) << what << " did not load " << name;
    }
    for (const std::string& name : c.not_loaded) {
      EXPECT_EQ(r.err.find(name), std::string::npos) << what << " loaded " << name;
    }
  }
  std::filesystem::remove(gif);
}

}  // namespace
}  // namespace vgaintro::testing
