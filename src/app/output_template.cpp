#include "app/output_template.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>

namespace vgaintro::app {

namespace {

constexpr const char* kNameKey = "{name}";

}  // namespace

bool is_output_template(const std::string& output) {
  return output.find(kNameKey) != std::string::npos;
}

OutputNames output_names(const std::string& output_template,
                         const std::vector<collection::IntroInput>& inputs) {
  OutputNames out;
  const std::string key = kNameKey;
  const bool templated = is_output_template(output_template);
  if (!templated && inputs.size() > 1) {
    // The example keeps the kind of file asked for.
    std::string extension = std::filesystem::path(output_template).extension().string();
    if (extension.empty()) extension = ".png";
    out.fault = "'" + output_template + "' names one file for " + std::to_string(inputs.size()) +
                " intros; put {name} in it, e.g. -o out/{name}" + extension;
    return out;
  }
  std::map<std::string, int> seen;
  // The stems given out so far: a numbered one ("a-2") may be another input's own stem.
  std::set<std::string> taken;
  for (const collection::IntroInput& input : inputs) {
    const std::string base = input.stem();
    std::string stem = base;
    const int n = ++seen[base];
    if (n > 1) stem += "-" + std::to_string(n);
    // Each turn takes a number no stem had, so the loop ends within the number of inputs.
    while (!taken.insert(stem).second) stem = base + "-" + std::to_string(++seen[base]);
    std::string name = output_template;
    for (auto at = name.find(key); at != std::string::npos; at = name.find(key, at + stem.size())) {
      name.replace(at, key.size(), stem);
    }
    out.names.push_back(name);
  }
  return out;
}

bool names_a_png(const std::string& name) {
  if (name == "-") return true;
  std::string extension = std::filesystem::path(name).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".png";
}

}  // namespace vgaintro::app
