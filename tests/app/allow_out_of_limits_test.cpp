// A project whose band leaves the screen, given to every command that builds a project folder.
// The commands that write, play or show what the project makes refuse it and name the option as
// that command takes it, and keep it with --allow-out-of-limits (a warning instead); inspect and
// scan, whose report is the limits an intro breaks, take no such option: they always keep the
// data and report the broken limit. No message suggests an option its command does not take.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process_runner.hpp"
#include "project_under_test.hpp"

namespace vgaintro::app {
namespace {

// DIR/p: the default font (31 rows) along a straight path at y = 190, so that rows 10..30 of
// the band lie below the screen.
constexpr const char* kPathAtTheBottom =
    "[path]\nshape = \"straight\"\nfrom = [0, 190]\nto = [300, 190]\n";

constexpr const char* kBandLeaving =
    "intro.toml:4:9: %s: the band leaves the screen: rows 10..30 (of 31) at path columns 0..300";

std::string band_message(const char* severity) {
  std::string text = kBandLeaving;
  text.replace(text.find("%s"), 2, severity);
  return text;
}

struct LimitsCase {
  const char* command;
  std::vector<std::string> arguments;  // after the command's name
  bool takes_option;
  // Takes the option: the status once the option is given. Reports limits: the status as it is.
  int status;
  const char* says;  // a phrase of standard error (or, for a report, standard output); "" none
};

// Each run short: a few retraces, a tiny picture. Without a display the window commands get as
// far as the window, which shows the project was built.
const std::vector<LimitsCase>& limits_cases() {
  static const std::vector<LimitsCase> cases = {
      {"build", {"{P}", "-o", "{D}/out.exe"}, true, 0, "wrote"},
      {"play", {"{P}", "--headless", "--keys", "esc@5", "--max-retraces", "5000"}, true, 0, ""},
      {"play", {"{P}"}, true, 1, "no display available"},
      {"play", {"{P}", "--watch"}, true, 1, "watching 2 files"},
      {"shot", {"{P}", "-o", "{D}/shot.png", "--at", "5", "--size", "32x24"}, true, 0, ""},
      {"record",
       {"{P}", "-o", "{D}/rec.gif", "--length", "0", "--end-seconds", "0", "--size", "32x20"},
       true,
       0,
       "recorded"},
      {"gallery", {"{P}", "-o", "{D}/site", "--no-video"}, true, 0, "gallery of 1 intro "},
      {"inspect", {"{P}"}, false, 0, "the band leaves the screen: rows 10..30"},
      {"inspect", {"{P}", "--check"}, false, 4, "breaks a limit: the band leaves the screen"},
      {"scan", {"{P}"}, false, 0, "1 limit broken"},
  };
  return cases;
}

bool lacks_window_player(const testing::ProcessResult& r) {
  return r.err.find("this build has no window player") != std::string::npos;
}

std::string limits_case_name(const LimitsCase& c) {
  return std::string(c.command) + (c.arguments.size() > 1 ? " " + c.arguments[1] : "");
}

TEST(AllowOutOfLimitsTable, EachCommandRefusesTheBandUnlessItKeepsOrReportsIt) {
  testing::ProcessOptions no_display;
  no_display.unset_environment = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
  for (const LimitsCase& c : limits_cases()) {
    const testing::ProjectUnderTest project(kPathAtTheBottom);
    std::vector<std::string> base = {c.command};
    for (const std::string& a : project.line(c.arguments)) base.push_back(a);
    const std::string name = limits_case_name(c);
    const auto plain = testing::run_vgaintro(base, no_display);
    if (lacks_window_player(plain)) {
      std::cerr << "skipped: " << name << " (this build has no window player)\n";
      continue;
    }
    std::vector<std::string> with_option = base;
    with_option.emplace_back("--allow-out-of-limits");
    const auto kept = testing::run_vgaintro(with_option, no_display);

    if (c.takes_option) {
      EXPECT_EQ(plain.status, 2) << name << ": " << plain.err;
      EXPECT_NE(plain.err.find(band_message("error") +
                               ", 6321 pixels in all (row 10 would be at (0, 200), outside 0..319 "
                               "x 0..199); move the path or use a smaller font (outside the "
                               "limits of a well-formed intro; run 'vgaintro " +
                               c.command + "' with --allow-out-of-limits to keep it)"),
                std::string::npos)
          << name << ": " << plain.err;
      EXPECT_EQ(kept.status, c.status) << name << ": " << kept.err;
      EXPECT_NE(kept.err.find(band_message("warning")), std::string::npos)
          << name << ": " << kept.err;
      EXPECT_EQ(kept.err.find("error:"), std::string::npos) << name << ": " << kept.err;
      EXPECT_NE(kept.err.find(c.says), std::string::npos) << name << ": " << kept.err;
    } else {
      EXPECT_EQ(plain.status, c.status) << name << ": " << plain.err;
      EXPECT_NE(plain.err.find(band_message("warning")), std::string::npos)
          << name << ": " << plain.err;
      EXPECT_EQ(plain.err.find("--allow-out-of-limits"), std::string::npos)
          << name << ": " << plain.err;
      EXPECT_NE((plain.out + plain.err).find(c.says), std::string::npos)
          << name << ": " << plain.out << plain.err;
      EXPECT_EQ(kept.status, 2) << name << ": " << kept.err;
      EXPECT_NE(kept.err.find(std::string(c.command) + " has no option '--allow-out-of-limits'"),
                std::string::npos)
          << name << ": " << kept.err;
    }
  }
}

// A limit that only the project's keys can break (a tile code written as a number) is reported
// by the commands that report limits as the band is: they decide by the same rules as build.
TEST(AllowOutOfLimitsTable, TheReportingCommandsTellATileCodeThatNamesNoTile) {
  std::string erase = "[tiles]\nerase = [0";
  for (int i = 1; i < 160; ++i) erase += i == 7 ? ", 170" : ", 0";
  erase += "]\n";
  struct Case {
    std::vector<std::string> arguments;
    int status;
    const char* says;  // in standard output or error
  };
  const std::vector<Case> cases = {
      {{"build", "{P}", "-o", "{D}/out.exe"},
       2,
       "error: erase_order entry 7 is 0xAA, which names no tile"},
      {{"inspect", "{P}"}, 0, "erase_order entry 7 is 0xAA"},
      {{"inspect", "{P}", "--check"}, 4, "breaks a limit: erase_order entry 7 is 0xAA"},
      {{"scan", "{P}"}, 0, "1 limit broken"},
  };
  for (const Case& c : cases) {
    const testing::ProjectUnderTest project(erase);
    const auto r = testing::run_vgaintro(project.line(c.arguments));
    EXPECT_EQ(r.status, c.status) << c.arguments[0] << ": " << r.err;
    EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << r.out << r.err;
  }
}

}  // namespace
}  // namespace vgaintro::app
