#include "io/progress_line.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace vgaintro::io {
namespace {

using namespace std::chrono_literals;

// A stream in memory for the line to write to; what it holds.
class Captured {
 public:
  Captured() : file_(std::tmpfile(), &std::fclose) {}
  [[nodiscard]] std::FILE* stream() const { return file_.get(); }
  std::string text() const {
    std::fflush(file_.get());
    std::rewind(file_.get());
    std::string out;
    for (int c; (c = std::fgetc(file_.get())) != EOF;) out += static_cast<char>(c);
    return out;
  }

 private:
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_;
};

ProgressLine::Options at_once(std::FILE* stream, int width = 40) {
  return {.delay = 0s, .every = 0s, .stream = stream, .width = width};
}

TEST(ProgressLine, WritesNothingWhereItIsNotEnabled) {
  const Captured out;
  {
    ProgressLine line(false, at_once(out.stream()));
    line.update([] { return std::string("vgaintro: 1 of 2 done"); });
    line.redraw("vgaintro: 1 of 2 done");
    line.clear();
  }
  EXPECT_EQ(out.text(), "");
}

TEST(ProgressLine, RewritesItselfInPlaceAndClearsWhenItGoes) {
  const Captured out;
  {
    ProgressLine line(true, at_once(out.stream()));
    line.update([] { return std::string("vgaintro: 1 of 2 done"); });
    line.update([] { return std::string("vgaintro: 2 of 2 done"); });
  }
  EXPECT_EQ(out.text(), "\r\033[Kvgaintro: 1 of 2 done\r\033[Kvgaintro: 2 of 2 done\r\033[K");
}

TEST(ProgressLine, ShowsOnlyOnceItsDelayHasPassedAndChangesAtItsOwnPace) {
  const Captured out;
  const auto started = ProgressLine::Clock::now();
  {
    // Not yet due: the work started just now and the line waits an hour.
    ProgressLine waiting(true, {.delay = 1h, .every = 0s, .stream = out.stream(), .width = 40},
                         started);
    int asked = 0;
    waiting.update([&] { return std::to_string(++asked); });
    waiting.redraw("nothing shown yet, nothing to put back");
    EXPECT_EQ(asked, 0);  // the text is not even made
  }
  EXPECT_EQ(out.text(), "");
  {
    // Due at once, then not again for an hour.
    ProgressLine slow(true, {.delay = 0s, .every = 1h, .stream = out.stream(), .width = 40},
                      started);
    slow.update([] { return std::string("first"); });
    slow.update([] { return std::string("second"); });
    slow.clear();
    slow.redraw("first");  // what was there, put back under other output
  }
  EXPECT_EQ(out.text(), "\r\033[Kfirst\r\033[K\r\033[Kfirst\r\033[K");
}

TEST(ProgressLine, LeavesTheSameWordsAsTheyStand) {
  const Captured out;
  {
    ProgressLine line(true, at_once(out.stream()));
    line.update([] { return std::string("vgaintro: 1 of 2 done"); });
    line.update([] { return std::string("vgaintro: 1 of 2 done"); });
    line.clear();
    line.redraw("vgaintro: 1 of 2 done");  // cleared, so written again
  }
  EXPECT_EQ(out.text(),
            "\r\033[Kvgaintro: 1 of 2 done\r\033[K\r\033[Kvgaintro: 1 of 2 done\r\033[K");
}

TEST(ProgressLine, NeverRunsIntoTheTerminalsLastColumn) {
  const Captured out;
  {
    ProgressLine line(true, at_once(out.stream(), 12));
    line.update([] { return std::string("vgaintro: 3 of 20 intros ready"); });
  }
  EXPECT_EQ(out.text(), "\r\033[Kvgaintro: 3\r\033[K");  // 11 of the 12 columns
}

TEST(FitToColumns, CutsAtACharactersBoundaryByTheColumnsItTakes) {
  struct Case {
    std::string text;
    int columns;
    std::string fitted;
  };
  const Case cases[] = {
      {"intro.exe", 20, "intro.exe"},
      {"intro.exe", 5, "intro"},
      {"intro.exe", 0, ""},
      {"", 5, ""},
      {"d\xc3\xa9mo.exe", 2, "d\xc3\xa9"},  // two bytes, one column
      {"\xe2\x96\x88\xe2\x96\x88", 1, "\xe2\x96\x88"},
      // Wide characters take two columns, and one that does not fit whole is left out.
      {"\xe6\xbc\xa2\xe5\xad\x97.exe", 4, "\xe6\xbc\xa2\xe5\xad\x97"},
      {"\xe6\xbc\xa2\xe5\xad\x97.exe", 3, "\xe6\xbc\xa2"},
      {"\xea\xb0\x80\xf0\x9f\x8e\xb5", 3, "\xea\xb0\x80"},
      // A combining mark stays with its letter, even at the last column.
      {"e\xcc\x81te", 1, "e\xcc\x81"},
      // A byte that is not UTF-8 takes a column.
      {std::string("\xff\xfe") + "ab", 3, std::string("\xff\xfe") + "a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fit_to_columns(c.text, c.columns), c.fitted) << c.text << " in " << c.columns;
  }
}

}  // namespace
}  // namespace vgaintro::io
