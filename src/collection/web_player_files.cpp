/*
 * Finds the web player's files in a build folder and fills in the markup that loads them.
 * web_player_folder picks the folder, web_player_files lists what to take from it, and
 * player_markup points at embed.js under kPlayerFolder, so that script has to be placed there with
 * its name unchanged.
 */
#include "collection/web_player_files.hpp"

#include <algorithm>
#include <system_error>

#include "collection/gallery_templates.hpp"

namespace vgaintro::collection {

namespace fs = std::filesystem;

namespace {

bool holds_player(const fs::path& folder) {
  std::error_code error;
  if (!fs::is_regular_file(folder / "embed.js", error)) return false;
  // A folder that cannot be opened gives an empty range through the error code, so it counts as
  // holding no player.
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    // rfind from position 0 tests the start of the name only, so a hashed name such as
    // vgaintro-core.1a2b.wasm matches too.
    if (name.rfind("vgaintro-core", 0) == 0 && entry.path().extension() == ".wasm" &&
        entry.is_regular_file(error)) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::optional<fs::path> web_player_folder(const fs::path& build) {
  if (holds_player(build / "dist")) return build / "dist";
  if (holds_player(build)) return build;
  return std::nullopt;
}

std::vector<fs::path> web_player_files(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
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
