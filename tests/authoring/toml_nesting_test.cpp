// intro.toml's nesting is bounded before the TOML parser sees it: dotted keys, arrays and
// inline tables count, while dots and brackets in strings, comments and numbers do not.
#include "authoring/toml_nesting.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "authoring/project_builder.hpp"
#include "temp_dir.hpp"

namespace vgaintro::authoring {
namespace {

// Checks where nesting is found too deep, first by calling too_deep_nesting on short texts with a
// bound of 2, then through build_project on huge ones. The short texts give the expected line and
// column, counted from 1, or nothing where the bound holds. The huge ones must end in a BuildError
// that names the builder's own bound of 64.
struct NestingCase {
  const char* text;
  std::optional<SourcePlace> too_deep;  // with a bound of 2
};

TEST(TomlNesting, CountsKeyPartsArraysAndInlineTablesOnly) {
  // The place is where the level past the bound begins: the second dot of a.b.c, column 4, or the
  // third bracket of [[[, column 7. Inline tables pass the bound at the second brace. The brackets
  // of a table header do not count, and lines inside a multi-line string still do for the line
  // number.
  const std::vector<NestingCase> cases = {
      {"a.b = 1\n", std::nullopt},
      {"a.b.c = 1\n", SourcePlace{1, 4}},
      {"x = \"a.b.c.d\"\ny = 'a.b.c'\n", std::nullopt},
      {"x = \"\"\"\na.b.c.d [[[\n\"\"\"\ny.z = 2\n", std::nullopt},
      {"x = '''\n{{{\n'''\na.b.c = 3\n", SourcePlace{4, 4}},
      {"x = \"\\\"a.b.c\"\n", std::nullopt},
      {"# a.b.c.d [[[\nx = 1\n", std::nullopt},
      {"x = [1.5, 2.5, 3.5]\n", std::nullopt},
      {"x = [\n  1.5,\n  [2.5],\n]\n", std::nullopt},
      {"x = [[[1]]]\n", SourcePlace{1, 7}},
      {"[a.b]\nc = 1\n", std::nullopt},
      {"[a.b.c]\n", SourcePlace{1, 5}},
      {"[[a.b]]\n", std::nullopt},
      {"[[a.b.c]]\n", SourcePlace{1, 6}},
      {"x = { a = 1 }\n", std::nullopt},
      {"x = { a = { b = 1 } }\n", SourcePlace{1, 11}},
      {"x = { a.b = 1 }\n", SourcePlace{1, 8}},
      {"\"a.b.c\".d = 1\n", std::nullopt},
  };
  for (const NestingCase& c : cases) {
    const auto found = too_deep_nesting(c.text, 2);
    ASSERT_EQ(found.has_value(), c.too_deep.has_value()) << c.text;
    if (found) {
      EXPECT_EQ(found->line, c.too_deep->line) << c.text;
      EXPECT_EQ(found->column, c.too_deep->column) << c.text;
    }
  }
}

TEST(TomlNesting, AHugeDottedKeyOrDeepArrayIsABuildErrorNotACrash) {
  testing::TempDir dir;
  std::string key = "a";
  for (int i = 0; i < 40'000; ++i) key += ".a";
  const std::string arrays = "x = " + std::string(40'000, '[') + std::string(40'000, ']');
  const std::string tables = [] {
    std::string t = "x = ";
    // Three rounds would give x = {a={a={a=1}}}.
    for (int i = 0; i < 20'000; ++i) t += "{a=";
    t += "1";
    for (int i = 0; i < 20'000; ++i) t += "}";
    return t;
  }();
  for (const std::string& text : {key + " = 1\n", arrays + "\n", tables + "\n"}) {
    dir.write("intro.toml", text);
    try {
      build_project(dir.path(), {});
      // Unlike FAIL, this does not leave the test, so the remaining texts are still tried.
      ADD_FAILURE() << "built";
    } catch (const BuildError& e) {
      EXPECT_NE(std::string(e.what()).find("nest more than 64 levels deep here"), std::string::npos)
          << e.what();
    }
  }
}

}  // namespace
}  // namespace vgaintro::authoring
