// The layers point down only: each folder of src/ (and the web player's core) may include the
// folders below it and no other. Every folder shares the one include root src/, so the build
// alone would let a lower layer include a higher one; this reads every #include instead.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What each folder may use directly, from the ground up, and so whatever those may use
// (ARCHITECTURE.md tells why).
const std::map<std::string, std::set<std::string>> kMayUse = {
    {"io", {}},
    {"pc", {}},
    {"dos", {}},
    {"image", {"io"}},
    {"machine", {"pc"}},
    {"program", {"image", "pc"}},
    {"render", {"io", "pc"}},
    {"scroller", {"machine", "program"}},
    {"transitions", {"machine", "program"}},
    {"sequence", {"scroller", "transitions"}},
    {"x86", {"image", "pc"}},
    {"record", {"render"}},
    {"demo", {"image"}},
    {"tools", {"dos", "image", "render"}},
    {"authoring", {"dos", "image", "render"}},
    {"run", {"sequence", "x86"}},
    {"host", {"dos", "record", "run"}},
    {"collection", {"host", "tools"}},
    {"app", {"authoring", "collection", "demo"}},
};

// The folders `folder` may use, directly or through others.
std::set<std::string> below(const std::string& folder) {
  std::set<std::string> reached;
  std::vector<std::string> next{folder};
  while (!next.empty()) {
    const std::string at = next.back();
    next.pop_back();
    const auto rule = kMayUse.find(at);
    if (rule == kMayUse.end()) continue;
    for (const std::string& used : rule->second) {
      if (reached.insert(used).second) next.push_back(used);
    }
  }
  return reached;
}

// The web player's core: a run of an intro as every host makes it (run/, and through it the
// layers below), the built-in demo and the drawing of the display; no native host.
const std::set<std::string> kWebMayUse = {"demo", "image", "pc", "render", "run"};

// The folder an `#include "folder/..."` line names; empty for other lines.
std::string included_folder(const std::string& line) {
  const std::string directive = "#include \"";
  if (line.rfind(directive, 0) != 0) return {};
  const std::size_t slash = line.find('/', directive.size());
  const std::size_t quote = line.find('"', directive.size());
  if (slash == std::string::npos || slash > quote) return {};
  return line.substr(directive.size(), slash - directive.size());
}

// Every include of a folder outside `allowed` (the folder itself aside), as "file: folder".
std::vector<std::string> arrows_out_of(const fs::path& root, const std::string& self,
                                       const std::set<std::string>& allowed) {
  std::vector<std::string> wrong;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string extension = entry.path().extension().string();
    if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".hpp")) continue;
    std::ifstream in(entry.path());
    std::string line;
    while (std::getline(in, line)) {
      const std::string folder = included_folder(line);
      if (folder.empty() || folder == self || allowed.contains(folder)) continue;
      wrong.push_back(fs::relative(entry.path(), VGAINTRO_SOURCE_DIR).string() + ": " + folder);
    }
  }
  return wrong;
}

TEST(LayerArrows, EveryFolderIncludesOnlyTheFoldersBelowIt) {
  const fs::path src = fs::path(VGAINTRO_SOURCE_DIR) / "src";
  for (const auto& entry : fs::directory_iterator(src)) {
    if (!entry.is_directory()) continue;
    const std::string folder = entry.path().filename().string();
    const auto rule = kMayUse.find(folder);
    ASSERT_NE(rule, kMayUse.end()) << "src/" << folder << " is a layer the table does not know";
    for (const std::string& wrong : arrows_out_of(entry.path(), folder, below(folder))) {
      ADD_FAILURE() << wrong << " is not below src/" << folder;
    }
  }
}

TEST(LayerArrows, TheWebCoreUsesTheCoreAndNoNativeHost) {
  const fs::path web = fs::path(VGAINTRO_SOURCE_DIR) / "web" / "src";
  for (const std::string& wrong : arrows_out_of(web, "web", kWebMayUse)) {
    ADD_FAILURE() << wrong << " is not for the web core";
  }
}

// Every layer's table names only layers, and no layer comes round to itself.
TEST(LayerArrows, TheTablePointsDownWithoutCircles) {
  for (const auto& [folder, uses] : kMayUse) {
    for (const std::string& used : uses) {
      EXPECT_TRUE(kMayUse.contains(used)) << folder << " uses " << used << ", which is no layer";
    }
    EXPECT_FALSE(below(folder).contains(folder)) << folder << " comes round to itself";
  }
}

}  // namespace
