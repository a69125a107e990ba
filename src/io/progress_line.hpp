// One line of progress on a terminal, rewritten in place, for work a user waits on. It shows
// only once the work has taken a while (quick work leaves the terminal as it was), changes at
// most a few times a second however often it is told, never runs past the terminal's width (a
// line that wrapped could not be rewritten) and is cleared when it goes.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace vgaintro::io {

class ProgressLine {
 public:
  using Clock = std::chrono::steady_clock;

  struct Options {
    Clock::duration delay = std::chrono::seconds(1);         // from the start until the line shows
    Clock::duration every = std::chrono::milliseconds(250);  // between two changes of it
    std::FILE* stream = stderr;
    int width = 0;  // the columns it may take; 0: the terminal's (80 when it does not say)
  };

  // `enabled`: the stream is a terminal (the caller asks isatty()); otherwise the line never
  // writes anything.
  explicit ProgressLine(bool enabled, Options options, Clock::time_point started = Clock::now());
  explicit ProgressLine(bool enabled, Clock::time_point started = Clock::now())
      : ProgressLine(enabled, Options{}, started) {}
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;
  ~ProgressLine() { clear(); }

  // Shows the text `text()` makes, when the line is due to change: `text` is called only then,
  // so a caller may tell the line at every step of its work.
  void update(const std::function<std::string()>& text);
  // Shows `text` at once if the line is showing (after a clear(), to put back what was there).
  void redraw(std::string_view text);
  // Takes the line off the terminal, for other output to take its place.
  void clear();
  [[nodiscard]] bool shown() const { return shown_; }
  [[nodiscard]] bool enabled() const { return enabled_; }

 private:
  void write(std::string_view text);

  bool enabled_;
  Options options_;
  Clock::time_point started_;
  Clock::time_point last_{};
  bool shown_ = false;
  bool ever_shown_ = false;
  std::string last_text_;  // as shown
};

// `text` cut to what fits in `columns` columns of a terminal, at a character's boundary (UTF-8;
// wide characters take two columns, combining marks none).
std::string fit_to_columns(std::string_view text, int columns);

}  // namespace vgaintro::io
