// Typed reads from intro.toml, each failing with the place of the value and what to write.
#pragma once

#include <toml++/toml.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/diagnostic.hpp"

namespace vgaintro::authoring {

SourcePlace place_of(const toml::node& node);

// One table of intro.toml (the top level or a section) with the file it came from.
class TomlSection {
 public:
  TomlSection(const toml::table& table, const SourceFile& file, std::string name)
      : table_(&table), file_(&file), name_(std::move(name)) {}

  // Fails on a key that is not one of `known`: a misspelt key would otherwise be ignored.
  void only_keys(std::span<const std::string_view> known) const;

  [[nodiscard]] bool has(std::string_view key) const { return table_->contains(key); }
  [[nodiscard]] const toml::node* node(std::string_view key) const { return table_->get(key); }
  [[nodiscard]] std::optional<TomlSection> section(std::string_view key) const;

  [[nodiscard]] std::optional<std::int64_t> integer(std::string_view key, std::int64_t min,
                                                    std::int64_t max) const;
  // A number, whole or not, within min..max (a float such as 1e300 is refused, never wrapped).
  [[nodiscard]] std::optional<double> number(std::string_view key, double min, double max) const;
  [[nodiscard]] std::optional<std::string> string(std::string_view key) const;
  [[nodiscard]] std::optional<bool> boolean(std::string_view key) const;
  // An array of integers, each within min..max.
  [[nodiscard]] std::optional<std::vector<std::int64_t>> integers(std::string_view key,
                                                                  std::int64_t min,
                                                                  std::int64_t max) const;
  // [x, y] of numbers, whole or not, each within min..max; and a list of them.
  [[nodiscard]] std::optional<std::pair<double, double>> pair(std::string_view key, double min,
                                                              double max) const;
  [[nodiscard]] std::optional<std::vector<std::pair<double, double>>> pairs(std::string_view key,
                                                                            double min,
                                                                            double max) const;
  // [x, y] of whole numbers, x within `xs` and y within `ys`; and a list of them.
  struct Range {
    std::int64_t min;
    std::int64_t max;
  };
  [[nodiscard]] std::optional<std::pair<std::int64_t, std::int64_t>> integer_pair(
      std::string_view key, Range xs, Range ys) const;
  [[nodiscard]] std::optional<std::vector<std::pair<std::int64_t, std::int64_t>>> integer_pairs(
      std::string_view key, Range xs, Range ys) const;

  [[noreturn]] void fail(std::string_view key, std::string_view message) const;
  [[noreturn]] void fail_at(const toml::node& node, std::string_view message) const;
  // The place of a key's value, or of the section when the key is absent.
  [[nodiscard]] SourcePlace place(std::string_view key) const;
  [[nodiscard]] const SourceFile& file() const { return *file_; }
  [[nodiscard]] const toml::table& table() const { return *table_; }
  [[nodiscard]] const std::string& name() const { return name_; }
  // "key" at the top level, "section.key" inside a section, for messages.
  [[nodiscard]] std::string qualified(std::string_view key) const;

 private:
  const toml::table* table_;
  const SourceFile* file_;
  std::string name_;
};

// Parses intro.toml; a syntax error fails with toml++'s description and place.
toml::table parse_toml(const SourceFile& file);

}  // namespace vgaintro::authoring
