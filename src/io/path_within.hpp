// Whether one path lies in a folder, by their names alone: the caller resolves both first
// (symbolic links followed), so that ".." or a link cannot lead out unseen.
#pragma once

#include <filesystem>

namespace vgaintro::io {

// True when `path` is `folder` or lies below it.
bool lies_in(const std::filesystem::path& path, const std::filesystem::path& folder);

}  // namespace vgaintro::io
