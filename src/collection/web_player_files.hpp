// The one place where the gallery meets the web player: which files of a web build (the folder
// `make web` writes, or its deployable dist/ folder) the site takes, where they go, and the
// player's markup on an intro page, which uses the player's embed (an element with
// data-vgaintro-src and data-vgaintro-poster, made a player by embed.js: click to play).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vgaintro::collection {

// The site's folder for the player's files.
inline constexpr const char* kPlayerFolder = "player";

// The folder of `build` whose files a site takes: its dist/ when it has one that holds a player
// (the deployable one, with hashed names), else `build` itself when it holds one (embed.js and a
// vgaintro-core*.wasm), else nothing.
std::optional<std::filesystem::path> web_player_folder(const std::filesystem::path& build);

// The files of a web player folder a page needs to play an intro: its scripts, the wasm core and
// the text mode font (not its sources, nor its own pages), sorted by name.
std::vector<std::filesystem::path> web_player_files(const std::filesystem::path& folder);

// The player of an intro page whose image is `image` beside it, two folders below the site's
// root; or, without a player, the poster and a note saying so. `id` and `alt` are HTML already.
std::string player_markup(bool with_player, const std::string& id, const std::string& alt,
                          const std::string& image);

}  // namespace vgaintro::collection
