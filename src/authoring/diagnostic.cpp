/*
 * Turns byte offsets into line and column and builds the text of errors, warnings and notes with
 * the source line quoted. SourceFile supplies its name and text to the formatter; its fail methods
 * throw the result, while warning and note return it. Diagnostics chooses between the two for a
 * broken limit.
 */
#include "authoring/diagnostic.hpp"

#include <algorithm>

namespace vgaintro::authoring {

SourcePlace place_of_offset(std::string_view source, std::size_t offset) {
  offset = std::min(offset, source.size());
  SourcePlace place{1, 1};
  for (std::size_t i = 0; i < offset; ++i) {
    if (source[i] == '\n') {
      ++place.line;
      place.column = 1;
    } else {
      ++place.column;
    }
  }
  return place;
}

std::string format_diagnostic(const std::string& file_name, std::string_view source,
                              SourcePlace place, std::string_view severity,
                              std::string_view message) {
  std::string out = file_name;
  if (place.line > 0) {
    out += ":" + std::to_string(place.line) + ":" + std::to_string(place.column);
  }
  out += ": " + std::string(severity) + ": " + std::string(message);
  if (place.line == 0) return out;
  // Quote the line, tabs kept so that the caret lines up under it.
  std::size_t start = 0;
  for (std::size_t line = 1; line < place.line && start < source.size(); ++line) {
    const std::size_t next = source.find('\n', start);
    // A line number beyond the text leaves only the message, with nothing quoted.
    if (next == std::string_view::npos) return out;
    start = next + 1;
  }
  std::size_t end = source.find('\n', start);
  if (end == std::string_view::npos) end = source.size();
  std::string_view text = source.substr(start, end - start);
  // Files with CR LF line ends would otherwise carry the CR into the quoted line.
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  constexpr std::size_t kLongestQuote = 200;
  if (text.size() > kLongestQuote) return out;
  out += "\n  " + std::string(text) + "\n  ";
  // Column 3 puts two characters before the caret. Writing i + 1 < column rather than i < column -
  // 1 keeps column 0 from wrapping round, and the caret goes no further than just after the text.
  for (std::size_t i = 0; i + 1 < place.column && i < text.size(); ++i) {
    out += text[i] == '\t' ? '\t' : ' ';
  }
  out += "^";
  return out;
}

void SourceFile::fail(SourcePlace place, std::string_view message) const {
  throw BuildError(format_diagnostic(display_name, text, place, "error", message));
}

void SourceFile::fail_at_offset(std::size_t offset, std::string_view message) const {
  fail(place_of_offset(text, offset), message);
}

std::string SourceFile::warning(SourcePlace place, std::string_view message) const {
  return format_diagnostic(display_name, text, place, "warning", message);
}

std::string SourceFile::note(SourcePlace place, std::string_view message) const {
  return format_diagnostic(display_name, text, place, "note", message);
}

void Diagnostics::limit(const SourceFile& file, SourcePlace place, std::string_view message) {
  // The call to fail throws, so the warning below is recorded only when out-of-limits data is
  // allowed.
  if (!allow_out_of_limits_) {
    std::string error = std::string(message) + " (outside the limits of a well-formed intro";
    if (!allowing_command_.empty()) {
      error += "; run '" + allowing_command_ + "' with --allow-out-of-limits to keep it";
    }
    file.fail(place, error + ")");
  }
  warnings_.push_back(file.warning(place, message));
}

void Diagnostics::limit_at_offset(const SourceFile& file, std::size_t offset,
                                  std::string_view message) {
  limit(file, place_of_offset(file.text, offset), message);
}

}  // namespace vgaintro::authoring
