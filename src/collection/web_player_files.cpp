#include "collection/web_player_files.hpp"

#include <algorithm>
#include <system_error>

#include "collection/gallery_templates.hpp"

namespace vgaintro::collection {

namespace fs = std::filesystem;

bool is_web_build(const fs::path& build) {
  std::error_code error;
  return fs::is_regular_file(build / "vgaintro-core.wasm", error) &&
         fs::is_regular_file(build / "embed.js", error);
}

std::vector<fs::path> web_player_files(const fs::path& build) {
  std::vector<fs::path> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(build, error)) {
    const std::string ext = entry.path().extension().string();
    if (entry.is_regular_file(error) && (ext == ".js" || ext == ".wasm" || ext == ".psf")) {
      files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string player_markup(bool with_player, const std::string& id, const std::string& alt,
                          const std::string& image) {
  if (!with_player) return fill_template(kNoPlayerTemplate, {{"alt", alt}});
  return fill_template(kPlayerTemplate,
                       {{"id", id},
                        {"alt", alt},
                        {"image", image},
                        {"embed", std::string("../../") + kPlayerFolder + "/embed.js"}});
}

}  // namespace vgaintro::collection
