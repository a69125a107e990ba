#include "authoring/toml_nesting.hpp"

#include <vector>

namespace vgaintro::authoring {

std::optional<SourcePlace> too_deep_nesting(std::string_view text, std::size_t bound) {
  std::vector<char> open;  // '[' for an array, '{' for an inline table
  bool key = true;         // reading a key (where dots part it) rather than a value
  bool line_start = true;  // nothing but blanks yet on this line
  std::size_t parts = 1;   // parts of the key being read
  SourcePlace place{1, 1};
  const auto starts = [&](std::size_t i, std::string_view s) {
    return text.substr(i, s.size()) == s;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const SourcePlace here = place;
    // Strings: passed over whole, escapes included, keeping count of lines.
    if (c == '"' || c == '\'') {
      const std::string_view close = starts(i, c == '"' ? "\"\"\"" : "'''")
                                         ? (c == '"' ? "\"\"\"" : "'''")
                                         : (c == '"' ? "\"" : "'");
      std::size_t j = i + close.size();
      while (j < text.size() && !starts(j, close)) {
        if (c == '"' && text[j] == '\\') ++j;
        if (j < text.size() && text[j] == '\n') {
          ++place.line;
          place.column = 0;
        }
        ++j;
        ++place.column;
      }
      place.column += close.size();
      i = std::min(j + close.size(), text.size()) - 1;
      line_start = false;
      continue;
    }
    ++place.column;
    if (c == '#') {
      while (i + 1 < text.size() && text[i + 1] != '\n') ++i;
      continue;
    }
    if (c == '\n') {
      ++place.line;
      place.column = 1;
      line_start = true;
      if (open.empty()) {
        key = true;
        parts = 1;
      }
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r') continue;
    const bool header = line_start && open.empty() && c == '[';
    line_start = false;
    if (header) {  // [a.b.c] or [[a.b.c]]: a key up to the closing bracket
      if (i + 1 < text.size() && text[i + 1] == '[') {
        ++i;
        ++place.column;
      }
      key = true;
      parts = 1;
      continue;
    }
    switch (c) {
      case '[':
      case '{':
        open.push_back(c);
        key = c == '{';
        parts = 1;
        break;
      case ']':
      case '}':
        if (!open.empty()) open.pop_back();
        key = false;
        break;
      case ',':
        key = !open.empty() && open.back() == '{';
        parts = 1;
        break;
      case '=':
        key = false;
        break;
      case '.':
        if (key) ++parts;
        break;
      default:
        break;
    }
    if (open.size() + (key ? parts : 0) > bound) return here;
  }
  return std::nullopt;
}

}  // namespace vgaintro::authoring
