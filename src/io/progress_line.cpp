#include "io/progress_line.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

#include <utility>

#include "io/display_width.hpp"
#include "io/utf8.hpp"

namespace vgaintro::io {

namespace {

constexpr int kDefaultColumns = 80;

int terminal_columns(std::FILE* stream) {
  winsize size{};
  if (::ioctl(::fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return kDefaultColumns;
}

}  // namespace

std::string fit_to_columns(std::string_view text, int columns) {
  std::size_t end = 0;
  int used = 0;
  while (end < text.size()) {
    const Utf8Character c = decode_utf8_at(text, end);
    // A byte that is no UTF-8 is shown as one replacement character.
    const bool valid = c.fault == Utf8Fault::none;
    const int width = valid ? display_width(c.value) : 1;
    if (used + width > columns) break;
    used += width;
    end += valid ? c.length : 1;
  }
  return std::string(text.substr(0, end));
}

ProgressLine::ProgressLine(bool enabled, Options options, Clock::time_point started)
    : enabled_(enabled), options_(options), started_(started) {}

void ProgressLine::update(const std::function<std::string()>& text) {
  if (!enabled_) return;
  const auto now = Clock::now();
  if (now - started_ < options_.delay || (ever_shown_ && now - last_ < options_.every)) return;
  last_ = now;
  write(text());
}

void ProgressLine::redraw(std::string_view text) {
  if (enabled_ && ever_shown_) write(text);
}

void ProgressLine::clear() {
  if (!shown_) return;
  std::fputs("\r\033[K", options_.stream);
  std::fflush(options_.stream);
  shown_ = false;
}

void ProgressLine::write(std::string_view text) {
  // The last column is left free: a terminal that has written there waits to wrap.
  const int columns = (options_.width > 0 ? options_.width : terminal_columns(options_.stream)) - 1;
  std::string line = fit_to_columns(text, columns);
  // The same words again are left as they stand.
  if (shown_ && line == last_text_) return;
  // One write: the old line is never seen cleared without the new one.
  std::fprintf(options_.stream, "\r\033[K%s", line.c_str());
  std::fflush(options_.stream);
  last_text_ = std::move(line);
  shown_ = true;
  ever_shown_ = true;
}

}  // namespace vgaintro::io
