/*
 * Looks up keys in a parsed TOML table, checks their type and range, and hands back plain C++
 * values. The typed reads share one contract: an absent key gives an empty optional, while a value
 * of the wrong kind ends the read through the source file's fail, with the line and column to
 * blame. A section only points at its table and source file, so both must outlive it and any
 * section taken from it.
 */
#include "authoring/toml_reader.hpp"

#include <cmath>

namespace vgaintro::authoring {

SourcePlace place_of(const toml::node& node) {
  const auto& begin = node.source().begin;
  return {begin.line, begin.column};
}

// Stops at the first unknown key in the table's own order, which need not be the order in the
// file. The place is that of the key itself, not of its value, since the key is what has to be
// corrected.
void TomlSection::only_keys(std::initializer_list<std::string_view> known) const {
  for (const auto& [key, value] : *table_) {
    bool found = false;
    for (std::string_view k : known) found = found || key.str() == k;
    if (found) continue;
    std::string list;
    for (std::string_view k : known) list += (list.empty() ? "" : ", ") + std::string(k);
    const auto& begin = key.source().begin;
    file_->fail({begin.line, begin.column}, "unknown key '" + std::string(key.str()) + "'" +
                                                (name_.empty() ? "" : " in [" + name_ + "]") +
                                                "; the keys here are " + list);
  }
}

// The new section carries its full dotted name, so messages from nested sections still say where a
// key belongs.
std::optional<TomlSection> TomlSection::section(std::string_view key) const {
  const toml::node* n = node(key);
  if (n == nullptr) return std::nullopt;
  if (!n->is_table())
    fail(key, "'" + qualified(key) + "' must be a table: write [" + qualified(key) + "]");
  return TomlSection(*n->as_table(), *file_, qualified(key));
}

// Both bounds are allowed values. TOML keeps integers and floats apart, so 3.0 is refused here and
// not rounded.
std::optional<std::int64_t> TomlSection::integer(std::string_view key, std::int64_t min,
                                                 std::int64_t max) const {
  const toml::node* n = node(key);
  if (n == nullptr) return std::nullopt;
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

// Takes whole numbers as well, so 2 need not be written 2.0. TOML also has inf and nan, which are
// refused so that callers can calculate with the result.
std::optional<double> TomlSection::number(std::string_view key) const {
  const toml::node* n = node(key);
  if (n == nullptr) return std::nullopt;
  if (n->is_integer()) return static_cast<double>(n->as_integer()->get());
  if (!n->is_floating_point() || !std::isfinite(n->as_floating_point()->get())) {
    fail_at(*n, "'" + qualified(key) + "' must be a number");
  }
  return n->as_floating_point()->get();
}

// An empty string counts as present: the optional then holds an empty text.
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

// A bad entry is blamed at its own place, which matters in lists of hundreds of numbers. An empty
// list gives an empty vector, unlike an absent key, and the number of entries is left to the
// caller to check.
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
// Gives nothing for a misfit and does not fail itself, because `pair` and `pairs` word their
// messages differently. Whole numbers and finite floats may be mixed: [1, 2.5] becomes 1.0 and
// 2.5.
std::optional<std::pair<double, double>> as_pair(const toml::node& n) {
  const toml::array* a = n.as_array();
  if (a == nullptr || a->size() != 2) return std::nullopt;
  double v[2];
  for (std::size_t i = 0; i < 2; ++i) {
    const toml::node& e = *a->get(i);
    if (e.is_integer()) {
      v[i] = static_cast<double>(e.as_integer()->get());
    } else if (e.is_floating_point() && std::isfinite(e.as_floating_point()->get())) {
      v[i] = e.as_floating_point()->get();
    } else {
      return std::nullopt;
    }
  }
  return std::pair{v[0], v[1]};
}
}  // namespace

std::optional<std::pair<double, double>> TomlSection::pair(std::string_view key) const {
  const toml::node* n = node(key);
  if (n == nullptr) return std::nullopt;
  const auto p = as_pair(*n);
  if (!p) fail_at(*n, "'" + qualified(key) + "' must be a pair of numbers, [x, y]");
  return p;
}

std::optional<std::vector<std::pair<double, double>>> TomlSection::pairs(
    std::string_view key) const {
  const toml::node* n = node(key);
  if (n == nullptr) return std::nullopt;
  if (!n->is_array())
    fail_at(*n, "'" + qualified(key) + "' must be a list of points, [[x, y], ...]");
  std::vector<std::pair<double, double>> out;
  for (const toml::node& e : *n->as_array()) {
    const auto p = as_pair(e);
    // Points at the faulty point and not at the list: in [[0, 0], [1]] that is the second one.
    if (!p) fail_at(e, "each point of '" + qualified(key) + "' must be a pair of numbers, [x, y]");
    out.push_back(*p);
  }
  return out;
}

// For faults tied to a key that may be absent; `fail_at` is for a node already in hand, such as
// one entry of an array.
void TomlSection::fail(std::string_view key, std::string_view message) const {
  file_->fail(place(key), message);
}

void TomlSection::fail_at(const toml::node& n, std::string_view message) const {
  file_->fail(place_of(n), message);
}

SourcePlace TomlSection::place(std::string_view key) const {
  if (const toml::node* n = node(key)) return place_of(*n);
  return place_of(*table_);
}

std::string TomlSection::qualified(std::string_view key) const {
  return name_.empty() ? std::string(key) : name_ + "." + std::string(key);
}

// Turns toml++'s exception into the same kind of failure as the typed reads give, so a syntax
// error looks like any other mistake in the settings. Nothing is returned after the catch because
// `fail` does not come back.
toml::table parse_toml(const SourceFile& file) {
  try {
    return toml::parse(file.text, file.display_name);
  } catch (const toml::parse_error& e) {
    const auto& begin = e.source().begin;
    file.fail({begin.line, begin.column}, e.description());
  }
}

}  // namespace vgaintro::authoring
