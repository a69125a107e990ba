// The one place where the gallery meets the web player: which files of a web build (the folder
// `make web` writes) the site takes, where they go, and the player's markup on an intro page.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vgaintro::collection {

// The site's folder for the player's files.
inline constexpr const char* kPlayerFolder = "player";

// Whether `build` holds a web player (its wasm core and its embed script).
bool is_web_build(const std::filesystem::path& build);

// The files of `build` a page needs to play an intro: its scripts, the wasm core and the text
// mode font (not its sources, nor its own pages), sorted by name.
std::vector<std::filesystem::path> web_player_files(const std::filesystem::path& build);

// The player of an intro page whose image is `image` beside it, two folders below the site's
// root; or, without a player, the poster and a note saying so. `id` and `alt` are HTML already.
std::string player_markup(bool with_player, const std::string& id, const std::string& alt,
                          const std::string& image);

}  // namespace vgaintro::collection
