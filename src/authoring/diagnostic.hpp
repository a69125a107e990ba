// Errors in a project's files, reported as a compiler reports them:
//   intro.toml:12:9: error: entry "slide" is not an entry effect; write show, fade-in, tiles or
//   rise
//     entry = "slide"
//             ^
#pragma once

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vgaintro::authoring {

// Where in a source file: 1-based line and column (column in bytes of the line).
struct SourcePlace {
  std::size_t line = 0;  // 0: the file as a whole
  std::size_t column = 0;
};

// The line and column of byte `offset` of `source`.
SourcePlace place_of_offset(std::string_view source, std::size_t offset);

// "file:line:column: error: message", then the source line and a caret under the column.
std::string format_diagnostic(const std::string& file_name, std::string_view source,
                              SourcePlace place, std::string_view severity,
                              std::string_view message);

// A project that cannot be built; what() is the whole formatted diagnostic.
class BuildError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A source file of the project held in memory, so that errors can quote its lines.
struct SourceFile {
  std::string display_name;  // as shown in messages: relative to the project when inside it
  std::string text;

  [[noreturn]] void fail(SourcePlace place, std::string_view message) const;
  [[noreturn]] void fail_at_offset(std::size_t offset, std::string_view message) const;
  [[nodiscard]] std::string warning(SourcePlace place, std::string_view message) const;
  // What the build decided for the user, such as the palette index it gave a colour.
  [[nodiscard]] std::string note(SourcePlace place, std::string_view message) const;
};

// Collects warnings; limits broken by the data become errors unless out-of-limits data is allowed.
class Diagnostics {
 public:
  // `allowing_command` is the command line that takes --allow-out-of-limits ("vgaintro play"),
  // named in the error of a broken limit; empty when the caller takes no such option, and the
  // error then suggests none.
  explicit Diagnostics(bool allow_out_of_limits, std::string allowing_command = {})
      : allow_out_of_limits_(allow_out_of_limits), allowing_command_(std::move(allowing_command)) {}

  // Warnings and notes alike, in the order the build made them.
  void warn(std::string text) { warnings_.push_back(std::move(text)); }
  // A limit of a well-formed intro that the data breaks.
  void limit(const SourceFile& file, SourcePlace place, std::string_view message);
  void limit_at_offset(const SourceFile& file, std::size_t offset, std::string_view message);

  [[nodiscard]] const std::vector<std::string>& warnings() const { return warnings_; }
  [[nodiscard]] bool allow_out_of_limits() const { return allow_out_of_limits_; }

 private:
  bool allow_out_of_limits_;
  std::string allowing_command_;
  std::vector<std::string> warnings_;
};

}  // namespace vgaintro::authoring
