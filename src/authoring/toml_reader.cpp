/*
 * Turns intro.toml into a toml++ table and reads values out of it by type and range. parse_toml
 * checks the nesting and then parses; TomlSection wraps the resulting table, and section() wraps a
 * table inside it under a longer name. The typed readers share one pattern: an absent key gives
 * nullopt and leaves the choice to the caller, while a value of the wrong type or out of range
 * goes to SourceFile::fail with its place. A section only points at its table and file, so both
 * must outlive it.
 */
#include "authoring/toml_reader.hpp"

#include <cmath>
#include <cstdio>

#include "authoring/toml_nesting.hpp"

namespace vgaintro::authoring {

// Messages point at where a node's text starts, so a complaint about a whole list lands on its
// first line, even when the list spans several.
SourcePlace place_of(const toml::node& node) {
  const auto& begin = node.source().begin;
  return {begin.line, begin.column};
}

// Checks this table alone, not the tables inside it, so a nested section needs its own call with
// its own list. The first unknown key met ends the check.
void TomlSection::only_keys(std::span<const std::string_view> known) const {
  for (const auto& [key, value] : *table_) {
    bool found = false;
    for (std::string_view k : known) found = found || key.str() == k;
    if (found) continue;
    std::string list;
    for (std::string_view k : known) list += (list.empty() ? "" : ", ") + std::string(k);
    // The place comes from the key, not through place(), which would point at the value; here it
    // is the key that is wrong.
    const auto& begin = key.source().begin;
    file_->fail({begin.line, begin.column}, "unknown key '" + std::string(key.str()) + "'" +
                                                (name_.empty() ? "" : " in [" + name_ + "]") +
                                                "; the keys here are " + list);
  }
}

// Accepts whatever toml++ holds as a table, so an inline table works as well as a [header]. The
// new section's name is the qualified one, which keeps messages from deeper levels complete.
std::optional<TomlSection> TomlSection::section(std::string_view key) const {
  const toml::node* n = node(key);
  if (n == nullptr) return std::nullopt;
  if (!n->is_table())
    fail(key, "'" + qualified(key) + "' must be a table: write [" + qualified(key) + "]");
  return TomlSection(*n->as_table(), *file_, qualified(key));
}

std::optional<std::int64_t> TomlSection::integer(std::string_view key, std::int64_t min,
                                                 std::int64_t max) const {
  const toml::node* n = node(key);
  if (n == nullptr) return std::nullopt;
  // TOML keeps whole numbers and floats apart, so 3.0 is refused here even though its value is
  // whole. fail_at does not return, which is what makes the as_integer() below it safe to
  // dereference.
  if (!n->is_integer()) {
    fail_at(*n, "'" + qualified(key) + "' must be a whole number from " + std::to_string(min) +
                    " to " + std::to_string(max));
  }
  const std::int64_t v = n->as_integer()->get();
  if (v < min || v > max) {
    fail_at(*n, "'" + qualified(key) + "' is " + std::to_string(v) + "; write a number from " +
                    std::to_string(min) + " to " + std::to_string(max));
  }
  return v;
}

namespace {

// Prints a bound for a message without trailing zeros, as std::to_string would add: 0.5 gives
// "0.5", not "0.500000". %g keeps six significant digits, so a bound of 1000000 reads "1e+06".
std::string number_text(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", v);
  return buffer;
}

// A number node's value when it is one (integer or finite float) within min..max.
std::optional<double> number_in(const toml::node& n, double min, double max) {
  double v = 0;
  if (n.is_integer()) {
    v = static_cast<double>(n.as_integer()->get());
  } else if (n.is_floating_point()) {
    v = n.as_floating_point()->get();
  } else {
    return std::nullopt;
  }
  // TOML allows nan and inf as floats. NaN compares false with both bounds and would slip through
  // the range test, so finiteness is tested first.
  if (!std::isfinite(v) || v < min || v > max) return std::nullopt;
  return v;
}

// Gives nullopt instead of failing, so that the callers can word one message for the whole pair.
std::optional<std::int64_t> integer_in(const toml::node& n, TomlSection::Range range) {
  if (!n.is_integer()) return std::nullopt;
  const std::int64_t v = n.as_integer()->get();
  if (v < range.min || v > range.max) return std::nullopt;
  return v;
}

}  // namespace

std::optional<double> TomlSection::number(std::string_view key, double min, double max) const {
  const toml::node* n = node(key);
  if (n == nullptr) return std::nullopt;
  const auto v = number_in(*n, min, max);
  if (!v) {
    fail_at(*n, "'" + qualified(key) + "' must be a number from " + number_text(min) + " to " +
                    number_text(max));
  }
  return v;
}

std::optional<std::string> TomlSection::string(std::string_view key) const {
  const toml::node* n = node(key);
  if (n == nullptr) return std::nullopt;
  if (!n->is_string()) fail_at(*n, "'" + qualified(key) + "' must be a string in quotes");
  return n->as_string()->get();
}

std::optional<bool> TomlSection::boolean(std::string_view key) const {
  const toml::node* n = node(key);
  if (n == nullptr) return std::nullopt;
  if (!n->is_boolean()) fail_at(*n, "'" + qualified(key) + "' must be true or false");
  return n->as_boolean()->get();
}

std::optional<std::vector<std::int64_t>> TomlSection::integers(std::string_view key,
                                                               std::int64_t min,
                                                               std::int64_t max) const {
  const toml::node* n = node(key);
  if (n == nullptr) return std::nullopt;
  if (!n->is_array()) fail_at(*n, "'" + qualified(key) + "' must be a list of numbers, [1, 2, 3]");
  std::vector<std::int64_t> out;
  for (const toml::node& e : *n->as_array()) {
    if (!e.is_integer())
      fail_at(e, "the entries of '" + qualified(key) + "' must be whole numbers");
    const std::int64_t v = e.as_integer()->get();
    if (v < min || v > max) {
      fail_at(e, "an entry of '" + qualified(key) + "' is " + std::to_string(v) +
                     "; write numbers from " + std::to_string(min) + " to " + std::to_string(max));
    }
    out.push_back(v);
  }
  return out;
}

namespace {

// Reads a two-entry array, with a reader for each coordinate because x and y may have different
// ranges. Anything else gives nullopt: not an array, one or three entries, or a coordinate its
// reader refuses. The length is checked before the entries are fetched, so neither get() can
// return null.
template <typename Value, typename ReadX, typename ReadY>
std::optional<std::pair<Value, Value>> as_pair(const toml::node& n, ReadX read_x, ReadY read_y) {
  const toml::array* a = n.as_array();
  if (a == nullptr || a->size() != 2) return std::nullopt;
  const auto x = read_x(*a->get(0));
  const auto y = read_y(*a->get(1));
  if (!x || !y) return std::nullopt;
  return std::pair<Value, Value>{*x, *y};
}

}  // namespace

std::optional<std::pair<double, double>> TomlSection::pair(std::string_view key, double min,
                                                           double max) const {
  const toml::node* n = node(key);
  if (n == nullptr) return std::nullopt;
  // Both coordinates share one range here, so the same reader serves for x and y.
  const auto read = [&](const toml::node& e) { return number_in(e, min, max); };
  const auto p = as_pair<double>(*n, read, read);
  if (!p) {
    fail_at(*n, "'" + qualified(key) + "' must be a pair of numbers [x, y], each from " +
                    number_text(min) + " to " + number_text(max));
  }
  return p;
}

// An empty list is accepted and gives an empty vector, which differs from the nullopt of an absent
// key; a caller that needs at least one point must check for it.
std::optional<std::vector<std::pair<double, double>>> TomlSection::pairs(std::string_view key,
                                                                         double min,
                                                                         double max) const {
  const toml::node* n = node(key);
  if (n == nullptr) return std::nullopt;
  if (!n->is_array())
    fail_at(*n, "'" + qualified(key) + "' must be a list of points, [[x, y], ...]");
  const auto read = [&](const toml::node& e) { return number_in(e, min, max); };
  std::vector<std::pair<double, double>> out;
  for (const toml::node& e : *n->as_array()) {
    const auto p = as_pair<double>(e, read, read);
    // Fails at the entry, not at the list, so the message leads to the wrong point in a long path.
    if (!p) {
      fail_at(e, "each point of '" + qualified(key) +
                     "' must be a pair of numbers [x, y], each "
                     "from " +
                     number_text(min) + " to " + number_text(max));
    }
    out.push_back(*p);
  }
  return out;
}

namespace {
std::string ranges_text(TomlSection::Range xs, TomlSection::Range ys) {
  return "x from " + std::to_string(xs.min) + " to " + std::to_string(xs.max) + " and y from " +
         std::to_string(ys.min) + " to " + std::to_string(ys.max);
}
}  // namespace

// Unlike pair(), refuses fractions: with x from 0 to 319, [10, 5] passes, while [10.5, 5] and
// [320, 5] both fail with the message that states the two ranges.
std::optional<std::pair<std::int64_t, std::int64_t>> TomlSection::integer_pair(std::string_view key,
                                                                               Range xs,
                                                                               Range ys) const {
  const toml::node* n = node(key);
  if (n == nullptr) return std::nullopt;
  const auto p = as_pair<std::int64_t>(
      *n, [&](const toml::node& e) { return integer_in(e, xs); },
      [&](const toml::node& e) { return integer_in(e, ys); });
  if (!p) {
    fail_at(*n,
            "'" + qualified(key) + "' must be two whole numbers [x, y], " + ranges_text(xs, ys));
  }
  return p;
}

std::optional<std::vector<std::pair<std::int64_t, std::int64_t>>> TomlSection::integer_pairs(
    std::string_view key, Range xs, Range ys) const {
  const toml::node* n = node(key);
  if (n == nullptr) return std::nullopt;
  if (!n->is_array())
    fail_at(*n, "'" + qualified(key) + "' must be a list of points, [[x, y], ...]");
  std::vector<std::pair<std::int64_t, std::int64_t>> out;
  for (const toml::node& e : *n->as_array()) {
    // x and y keep separate readers, so a value that is valid for x can still be refused for y.
    const auto p = as_pair<std::int64_t>(
        e, [&](const toml::node& v) { return integer_in(v, xs); },
        [&](const toml::node& v) { return integer_in(v, ys); });
    if (!p) {
      fail_at(e, "each point of '" + qualified(key) + "' must be two whole numbers [x, y], " +
                     ranges_text(xs, ys));
    }
    out.push_back(*p);
  }
  return out;
}

// Declared noreturn, which holds only while SourceFile::fail itself never returns. The readers
// depend on it: they dereference the value right after the check.
void TomlSection::fail(std::string_view key, std::string_view message) const {
  file_->fail(place(key), message);
}

void TomlSection::fail_at(const toml::node& n, std::string_view message) const {
  file_->fail(place_of(n), message);
}

// The fallback lets a caller report a missing key, which has no place of its own, at the section
// that should hold it.
SourcePlace TomlSection::place(std::string_view key) const {
  if (const toml::node* n = node(key)) return place_of(*n);
  return place_of(*table_);
}

// For key "radius" in the section "path" this gives "path.radius".
std::string TomlSection::qualified(std::string_view key) const {
  return name_.empty() ? std::string(key) : name_ + "." + std::string(key);
}

toml::table parse_toml(const SourceFile& file) {
  // Must run before toml::parse: the parser recurses for each level, and running out of stack
  // cannot be caught as the parse_error below.
  if (const auto place = too_deep_nesting(file.text)) {
    file.fail(*place, "keys and values nest more than " + std::to_string(kMostTomlNesting) +
                          " levels deep here (dotted key parts, arrays and inline tables); a "
                          "project needs a few");
  }
  try {
    return toml::parse(file.text, file.display_name);
  } catch (const toml::parse_error& e) {
    // toml++ reports its own exception type; passing it on through file.fail gives syntax errors
    // the same form as errors in values.
    const auto& begin = e.source().begin;
    file.fail({begin.line, begin.column}, e.description());
  }
}

}  // namespace vgaintro::authoring
