// The line of progress of a batch on a terminal (a gallery, several recordings): while an intro
// is worked on it tells the stage and how far into it, moving as the work goes, within the
// terminal's width; it is gone at the end, and standard error that is not a terminal never gets
// it.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "process_runner.hpp"
#include "pseudo_terminal.hpp"
#include "temp_dir.hpp"

namespace vgaintro::collection {
namespace {

constexpr int kColumns = 64;

// The states of the line that match `state`, as the terminal got them between two returns of
// the carriage; every state of a line that says `word` is checked to fit the terminal.
std::set<std::string> line_states(const std::string& written, const std::regex& state,
                                  const std::string& word) {
  std::set<std::string> states;
  std::size_t at = 0;
  while (at < written.size()) {
    std::size_t end = written.find_first_of("\r\n", at);
    if (end == std::string::npos) end = written.size();
    std::string piece = written.substr(at, end - at);
    at = end + 1;
    if (piece.rfind("\033[K", 0) == 0) piece.erase(0, 3);
    if (piece.find(word) != std::string::npos) {
      EXPECT_LT(piece.size(), static_cast<std::size_t>(kColumns)) << piece;
    }
    if (std::regex_match(piece, state)) states.insert(piece);
  }
  return states;
}

TEST(GalleryProgress, MovesWhileAnIntroIsRenderedWithinTheTerminalsWidth) {
  testing::PseudoTerminal terminal(kColumns);
  if (terminal.slave().empty()) GTEST_SKIP() << "no pseudo-terminal can be opened here";
  const testing::TempDir dir;
  const std::string intro = (dir / "demo.exe").string();
  ASSERT_EQ(testing::run_vgaintro({"demo", "-o", intro}).status, 0);
  testing::ProcessOptions options;
  options.stderr_path = terminal.slave();
  options.timeout_seconds = 120;
  const auto r = testing::run_vgaintro({"gallery", intro, "-o", (dir / "site").string()}, options);
  const std::string written = terminal.written();
  ASSERT_EQ(r.status, 0) << written;

  const std::regex stage(
      "vgaintro: 0 of 1 intros ready; demo\\.exe: "
      "(reading|pass search|poster|preview|video|GIF)( [0-9]+%|, retrace [0-9]+)?");
  const std::set<std::string> states = line_states(written, stage, "intros ready");
  EXPECT_GE(states.size(), 3u) << written;
  // Cleared before the gallery's last words.
  EXPECT_NE(written.find("\r\033[Kvgaintro: gallery"), std::string::npos) << written;
}

TEST(RecordProgress, SeveralRecordingsTellHowFarEachHasGot) {
  testing::PseudoTerminal terminal(kColumns);
  if (terminal.slave().empty()) GTEST_SKIP() << "no pseudo-terminal can be opened here";
  const testing::TempDir dir;
  for (const char* name : {"a.exe", "b.exe"}) {
    ASSERT_EQ(testing::run_vgaintro({"demo", "-o", (dir / name).string()}).status, 0);
  }
  testing::ProcessOptions options;
  options.stderr_path = terminal.slave();
  options.timeout_seconds = 120;
  const auto r =
      testing::run_vgaintro({"record", (dir / "a.exe").string(), (dir / "b.exe").string(),
                             "--length", "10", "--jobs", "2", "-o", (dir / "{name}.mp4").string()},
                            options);
  const std::string written = terminal.written();
  ASSERT_EQ(r.status, 0) << written;
  // Both recordings do not fit in the terminal's width: the line is cut within the second.
  const std::regex state("vgaintro: [01] of 2 recorded; [ab]\\.exe: recording [0-9]+%.*");
  EXPECT_GE(line_states(written, state, "of 2 recorded").size(), 2u) << written;
}

TEST(GalleryProgress, IsNotWrittenWhereStandardErrorIsNoTerminal) {
  const testing::TempDir dir;
  const std::string intro = (dir / "demo.exe").string();
  ASSERT_EQ(testing::run_vgaintro({"demo", "-o", intro}).status, 0);
  testing::ProcessOptions options;
  options.timeout_seconds = 120;  // the videos take half a minute under the sanitizers
  const auto r = testing::run_vgaintro({"gallery", intro, "-o", (dir / "site").string()}, options);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find('\r'), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("intros ready"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace vgaintro::collection
