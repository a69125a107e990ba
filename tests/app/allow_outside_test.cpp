// Every command that builds a project folder refuses a project file outside it, naming the key,
// the path and the option as that command takes it, and takes --allow-outside PATH as often as
// it is given (a folder or a file each time); a command that builds no project never suggests it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "process_runner.hpp"
#include "project_under_test.hpp"

namespace vgaintro::app {
namespace {

namespace fs = std::filesystem;

// DIR/p, whose message is DIR/a/m.txt and whose closing screen is DIR/b/e.txt: two places outside
// the project, the first allowed as a folder, the second as the one file.
class ProjectReadingOutside : public testing::ProjectUnderTest {
 public:
  ProjectReadingOutside()
      : ProjectUnderTest(
            "[message]\nfile = \"../a/m.txt\"\n[end_screen]\nfile = \"../b/e.txt\"\n") {
    for (const char* folder : {"a", "b"}) fs::create_directories(dir() / folder);
    dir().write("a/m.txt", "HELLO FROM A FOLDER OUTSIDE ");
    dir().write("b/e.txt", "THE END, FROM A FILE OUTSIDE\n");
  }
  // What the refusal of `file` (the path in intro.toml) under `key` says, for `command`.
  [[nodiscard]] std::string refusal(const std::string& key, const std::string& file,
                                    const std::string& command) const {
    const fs::path real = fs::canonical(dir() / "p" / file);
    return "intro.toml:" + std::string(key == "message.file" ? "4" : "6") + ":8: error: '" + file +
           "' (" + key + ") is '" + real.string() +
           "', outside the project folder; copy it into the folder, or run 'vgaintro " + command +
           "' with --allow-outside '" + real.parent_path().string() +
           "' if the project may read there";
  }
  [[nodiscard]] std::string folder_a() const { return (dir() / "a").string(); }
  [[nodiscard]] std::string file_b() const { return (dir() / "b/e.txt").string(); }
};

struct CommandCase {
  const char* command;
  std::vector<std::string> arguments;  // after the command's name
  int accepted_status;
  const char* accepted_says;  // a phrase of standard error once the project builds ("" none)
};

// Each run short: a few retraces, a tiny picture. Without a display the window commands get as
// far as the window, which shows the project was built.
const std::vector<CommandCase>& command_cases() {
  static const std::vector<CommandCase> cases = {
      {"build", {"{P}", "-o", "{D}/out.exe"}, 0, "wrote"},
      {"play", {"{P}", "--headless", "--keys", "esc@5", "--max-retraces", "5000"}, 0, ""},
      {"play", {"{P}"}, 1, "no display available"},
      {"play", {"{P}", "--watch"}, 1, "watching 4 files"},
      {"inspect", {"{P}"}, 0, ""},
      {"inspect", {"{P}", "--check"}, 0, ""},
      {"scan", {"{P}"}, 0, ""},
      {"shot", {"{P}", "-o", "{D}/shot.png", "--at", "5", "--size", "32x24"}, 0, ""},
      {"record",
       {"{P}", "-o", "{D}/rec.gif", "--length", "0", "--end-seconds", "0", "--size", "32x20"},
       0,
       "recorded"},
      {"gallery", {"{P}", "-o", "{D}/site", "--no-video"}, 0, "gallery of 1 intro "},
  };
  return cases;
}

bool no_window_player(const testing::ProcessResult& r) {
  return r.err.find("this build has no window player") != std::string::npos;
}

// A run refused as bad input, whose standard error holds `refusal`.
void expect_refused(const testing::ProcessResult& r, const std::string& refusal,
                    const std::string& name) {
  EXPECT_EQ(r.status, 2) << name << ": " << r.err;
  EXPECT_NE(r.err.find(refusal), std::string::npos) << name << ": " << r.err;
}

TEST(AllowOutsideTable, EachCommandRefusesAFileOutsideUnlessEveryPlaceIsAllowed) {
  testing::ProcessOptions no_display;
  no_display.unset_environment = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
  for (const CommandCase& c : command_cases()) {
    const ProjectReadingOutside project;
    std::vector<std::string> base = {c.command};
    for (const std::string& a : project.line(c.arguments)) base.push_back(a);
    const std::string name = base[0] + (c.arguments.size() > 1 ? " " + c.arguments[1] : "");

    const auto refused = testing::run_vgaintro(base, no_display);
    if (no_window_player(refused)) {
      std::cerr << "skipped: " << name << " (this build has no window player)\n";
      continue;
    }
    expect_refused(refused, project.refusal("end_screen.file", "../b/e.txt", c.command), name);

    // The one file alone: the message, in a folder not allowed, is still refused.
    std::vector<std::string> one = base;
    one.insert(one.end(), {"--allow-outside", project.file_b()});
    expect_refused(testing::run_vgaintro(one, no_display),
                   project.refusal("message.file", "../a/m.txt", c.command), name);

    std::vector<std::string> both = one;
    both.insert(both.end(), {"--allow-outside", project.folder_a()});
    const auto accepted = testing::run_vgaintro(both, no_display);
    EXPECT_EQ(accepted.status, c.accepted_status) << name << ": " << accepted.err;
    EXPECT_EQ(accepted.err.find("outside the project folder"), std::string::npos)
        << name << ": " << accepted.err;
    EXPECT_NE(accepted.err.find(c.accepted_says), std::string::npos)
        << name << ": " << accepted.err;
  }
}

TEST(AllowOutsideTable, ThePathsAreCheckedAsTheOptionIsRead) {
  const ProjectReadingOutside project;
  struct Case {
    std::vector<std::string> option;
    const char* says;
  };
  const std::vector<Case> cases = {
      {{"--allow-outside", ""}, "vgaintro: inspect: --allow-outside needs a PATH, not ''"},
      {{"--allow-outside"}, "vgaintro: inspect: --allow-outside needs a PATH, not ''"},
      {{"--allow-outside", "no-such-folder-here"},
       "vgaintro: inspect: --allow-outside 'no-such-folder-here' cannot be followed (No such "
       "file or directory); give a folder or file that exists"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> line = project.line({"inspect", "{P}"});
    line.insert(line.end(), c.option.begin(), c.option.end());
    const auto r = testing::run_vgaintro(line);
    EXPECT_EQ(r.status, 2) << c.says;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

TEST(AllowOutsideTable, ACommandThatBuildsNoProjectSuggestsNoOption) {
  const ProjectReadingOutside project;
  const auto r = testing::run_vgaintro(project.line({"extract", "{P}", "-o", "{D}/x"}));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err.find("--allow-outside"), std::string::npos) << r.err;
  const auto option =
      testing::run_vgaintro(project.line({"extract", "{P}", "--allow-outside", "{D}/a"}));
  EXPECT_EQ(option.status, 2);
  EXPECT_NE(option.err.find("extract has no option '--allow-outside'"), std::string::npos)
      << option.err;
}

}  // namespace
}  // namespace vgaintro::app
